// How a speaker got its name, stored as its text value.
// Plain values and pure functions: any thread may use them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class SpeakerLabelState { unnamed, suggested, autoLabelled, named };

inline constexpr std::array<SpeakerLabelState, 4> allSpeakerLabelStates = {
    SpeakerLabelState::unnamed, SpeakerLabelState::suggested, SpeakerLabelState::autoLabelled,
    SpeakerLabelState::named};

std::string_view rawValue(SpeakerLabelState state);
/// Exact, case-sensitive; an unknown text gives no value.
std::optional<SpeakerLabelState> parseSpeakerLabelState(std::string_view text);

/// The text value as a JSON string.
mcp::JSONValue toJSON(SpeakerLabelState state);
/// Nothing unless the value is a string holding one of the four texts; a record that holds a
/// label state fails to decode on nothing.
std::optional<SpeakerLabelState> speakerLabelStateFromJSON(const mcp::JSONValue& value);

}  // namespace voxwell::core
