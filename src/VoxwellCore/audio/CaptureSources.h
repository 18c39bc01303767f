// Which streams a recording takes: the microphone, the computer's own audio, or both. Stored as its
// raw text in recording requests and launch settings, and as its detail value in capture details.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class CaptureSources { microphone, both, macAudio };

inline constexpr std::array<CaptureSources, 3> allCaptureSources = {CaptureSources::microphone, CaptureSources::both,
                                                                    CaptureSources::macAudio};

std::string_view rawValue(CaptureSources sources);
/// Exact and case-sensitive, without trimming; any other text gives no value.
std::optional<CaptureSources> parseCaptureSources(std::string_view text);

inline bool includesMicrophone(CaptureSources sources) { return sources != CaptureSources::macAudio; }
inline bool includesSystemAudio(CaptureSources sources) { return sources != CaptureSources::microphone; }
/// The capture detail's `sources` text: "mic", "both" or "system".
std::string_view detailValue(CaptureSources sources);
/// The capture detail's `input` the sources settle alone: none for the microphone (the device's
/// kind decides), "micAndSystem" for both, "systemAudio" for the computer's audio.
std::optional<std::string_view> detailInput(CaptureSources sources);
/// The inverse of detailValue: "both" and "system" give theirs, anything else the microphone.
CaptureSources captureSourcesFromDetailValue(std::optional<std::string_view> value);

mcp::JSONValue toJSON(CaptureSources sources);
/// Throws DecodingError unless the value is a string holding a raw text.
CaptureSources captureSourcesFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
