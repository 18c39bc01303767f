/*
 * Converts speaker sources to and from their stored text, with rawValue as the one table that
 * parsing searches, so both directions agree.
 */
#include "VoxwellCore/audio/SpeakerSource.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(SpeakerSource source) {
    switch (source) {
        case SpeakerSource::mic: return "mic";
        case SpeakerSource::system: return "system";
        case SpeakerSource::mixed: return "mixed";
    }
    // Reached only by a value outside the enumerators.
    return "mic";
}

std::optional<SpeakerSource> parseSpeakerSource(std::string_view text) {
    for (const SpeakerSource source : allSpeakerSources) {
        if (rawValue(source) == text) return source;
    }
    return std::nullopt;
}

SpeakerSource speakerSourceFromStored(std::optional<std::string_view> value) {
    // An optional without a value equals no text, so it falls through both tests to the
    // microphone.
    if (value == "system") return SpeakerSource::system;
    if (value == "mixed") return SpeakerSource::mixed;
    return SpeakerSource::mic;
}

mcp::JSONValue toJSON(SpeakerSource source) { return mcp::JSONValue(rawValue(source)); }

SpeakerSource speakerSourceFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "SpeakerSource", &parseSpeakerSource);
}

}  // namespace voxwell::core
