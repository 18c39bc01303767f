// The speaker-separation model that made a result.
// Plain values and pure functions: any thread may use them.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::core {

enum class SpeakerSeparator { nemotron3, communityOne, unspecified };

std::string_view rawValue(SpeakerSeparator separator);
/// Exact, case-sensitive; an unknown text gives no value.
std::optional<SpeakerSeparator> parseSpeakerSeparator(std::string_view text);

}  // namespace voxwell::core
