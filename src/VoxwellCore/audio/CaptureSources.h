// Which streams a recording takes: the microphone, the computer's own audio, or both. Stored as its
// raw text in recording requests and launch settings. Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace voxwell::core {

enum class CaptureSources { microphone, both, macAudio };

inline constexpr std::array<CaptureSources, 3> allCaptureSources = {CaptureSources::microphone, CaptureSources::both,
                                                                    CaptureSources::macAudio};

std::string_view rawValue(CaptureSources sources);
/// Exact and case-sensitive, without trimming; any other text gives no value.
std::optional<CaptureSources> parseCaptureSources(std::string_view text);

}  // namespace voxwell::core
