// Where a speaker's speech came from: the microphone, the system audio, or both mixed. Stored as
// its raw text. Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class SpeakerSource { mic, system, mixed };

inline constexpr std::array<SpeakerSource, 3> allSpeakerSources = {SpeakerSource::mic, SpeakerSource::system,
                                                                   SpeakerSource::mixed};

std::string_view rawValue(SpeakerSource source);
/// Exact and case-sensitive; any other text gives no value.
std::optional<SpeakerSource> parseSpeakerSource(std::string_view text);
/// Where a stored value must always give a source: "system" and "mixed" give theirs, anything
/// else (no value included) the microphone.
SpeakerSource speakerSourceFromStored(std::optional<std::string_view> value);
/// The common source of two, or mixed when they differ.
inline SpeakerSource joined(SpeakerSource a, SpeakerSource b) { return a == b ? a : SpeakerSource::mixed; }

mcp::JSONValue toJSON(SpeakerSource source);
/// Throws DecodingError unless the value is a string holding a raw text.
SpeakerSource speakerSourceFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
