/*
 * Maps the capture sources to and from their texts. Each value has two separate spellings:
 * macAudio is "macAudio" as a raw text but "system" as a detail value, so the two must not be
 * mixed. Parsing a raw text is strict and can fail, while reading a detail value falls back to the
 * microphone.
 */
#include "VoxwellCore/audio/CaptureSources.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(CaptureSources sources) {
    switch (sources) {
        case CaptureSources::microphone: return "microphone";
        case CaptureSources::both: return "both";
        case CaptureSources::macAudio: return "macAudio";
    }
    // Reached only by a value outside the three enumerators, such as one made by a cast.
    return "microphone";
}

std::optional<CaptureSources> parseCaptureSources(std::string_view text) {
    // Compares against rawValue itself, so the two directions cannot drift apart. A new enumerator
    // must also join allCaptureSources, or its text will not parse.
    for (const CaptureSources sources : allCaptureSources) {
        if (rawValue(sources) == text) return sources;
    }
    return std::nullopt;
}

std::string_view detailValue(CaptureSources sources) {
    switch (sources) {
        case CaptureSources::microphone: return "mic";
        case CaptureSources::both: return "both";
        case CaptureSources::macAudio: return "system";
    }
    return "mic";
}

std::optional<std::string_view> detailInput(CaptureSources sources) {
    switch (sources) {
        case CaptureSources::microphone: return std::nullopt;
        case CaptureSources::both: return "micAndSystem";
        case CaptureSources::macAudio: return "systemAudio";
    }
    return std::nullopt;
}

CaptureSources captureSourcesFromDetailValue(std::optional<std::string_view> value) {
    // An empty optional equals no text, so a missing value falls through to the microphone like
    // "mic" does.
    if (value == "both") return CaptureSources::both;
    if (value == "system") return CaptureSources::macAudio;
    return CaptureSources::microphone;
}

mcp::JSONValue toJSON(CaptureSources sources) { return mcp::JSONValue(rawValue(sources)); }

CaptureSources captureSourcesFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "CaptureSources", &parseCaptureSources);
}

}  // namespace voxwell::core
