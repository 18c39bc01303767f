// One stem stream of a recording: the microphone or the system audio. Its raw text names the stem
// file. Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class CaptureStream { mic, system };

inline constexpr std::array<CaptureStream, 2> allCaptureStreams = {CaptureStream::mic, CaptureStream::system};

std::string_view rawValue(CaptureStream stream);
/// Exact and case-sensitive; any other text gives no value.
std::optional<CaptureStream> parseCaptureStream(std::string_view text);

mcp::JSONValue toJSON(CaptureStream stream);
/// Throws DecodingError unless the value is a string holding a raw text.
CaptureStream captureStreamFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
