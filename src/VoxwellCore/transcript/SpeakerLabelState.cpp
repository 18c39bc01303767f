/*
 * Converts label states to their stored texts and back. Parsing compares against rawValue, so the
 * spellings live in one switch, and the JSON pair goes through these same two conversions.
 */
#include "VoxwellCore/transcript/SpeakerLabelState.h"

namespace voxwell::core {

std::string_view rawValue(SpeakerLabelState state) {
    switch (state) {
        case SpeakerLabelState::unnamed: return "unnamed";
        case SpeakerLabelState::suggested: return "suggested";
        case SpeakerLabelState::autoLabelled: return "autoLabelled";
        case SpeakerLabelState::named: return "named";
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer.
    return "unnamed";
}

std::optional<SpeakerLabelState> parseSpeakerLabelState(std::string_view text) {
    for (SpeakerLabelState state : allSpeakerLabelStates) {
        if (rawValue(state) == text) return state;
    }
    return std::nullopt;
}

mcp::JSONValue toJSON(SpeakerLabelState state) { return mcp::JSONValue(rawValue(state)); }

std::optional<SpeakerLabelState> speakerLabelStateFromJSON(const mcp::JSONValue& value) {
    // A JSON value that yields no string stops here, before any text is compared.
    const auto text = value.stringValue();
    if (!text) return std::nullopt;
    return parseSpeakerLabelState(*text);
}

}  // namespace voxwell::core
