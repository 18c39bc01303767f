/*
 * Turns a capture stream into its raw text and back, in plain and JSON form, with rawValue as the
 * one place that holds the spelling.
 */
#include "VoxwellCore/audio/CaptureStream.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(CaptureStream stream) { return stream == CaptureStream::mic ? "mic" : "system"; }

std::optional<CaptureStream> parseCaptureStream(std::string_view text) {
    // Compares against rawValue, so a stream can be parsed only while allCaptureStreams lists it.
    for (const CaptureStream stream : allCaptureStreams) {
        if (rawValue(stream) == text) return stream;
    }
    return std::nullopt;
}

mcp::JSONValue toJSON(CaptureStream stream) { return mcp::JSONValue(rawValue(stream)); }

CaptureStream captureStreamFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "CaptureStream", &parseCaptureStream);
}

}  // namespace voxwell::core
