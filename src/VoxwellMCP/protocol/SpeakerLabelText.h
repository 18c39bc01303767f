// The texts a model reads about a speaker: its label in a list_recordings entry, in front of a
// transcript line, and its legend line in the get_transcript header, each saying how the name was
// decided. Names come from recordings, so every one is made single-line. Pure functions; any thread.
#pragma once

#include "VoxwellMCP/protocol/MCPRecords.h"

#include <string>
#include <vector>

namespace voxwell::mcp::SpeakerLabelText {

/// "Dana [the user, named]", "Speaker 2 [unnamed, Voxwell guesses Sam]".
std::string listLabel(const MCPSpeaker& speaker);
/// "Dana", "Sam (auto)", "Speaker 2".
std::string turnLabel(const MCPSpeaker& speaker);
/// "- Dana: named by the user", "- Speaker 2: unnamed".
std::string legendLine(const MCPSpeaker& speaker);
/// By ordinal, ascending; equal ordinals keep their given order.
std::vector<MCPSpeaker> legendOrder(std::vector<MCPSpeaker> speakers);

}  // namespace voxwell::mcp::SpeakerLabelText
