// The pages of get_transcript: a header naming the recording and its speakers, then lines
// "[start–end] Speaker: text" within 32,000 UTF-16 units, and a next_cursor line while more
// remains; the first page of a summarised recording opens with its summary. No state lives between
// calls: a continued page is made from its cursor alone. Pure functions; any thread.
#pragma once

#include "VoxwellCore/transcript/Turn.h"
#include "VoxwellMCP/protocol/MCPRecords.h"
#include "VoxwellMCP/protocol/SummaryBlock.h"
#include "VoxwellMCP/protocol/TranscriptArguments.h"
#include "platform/Unicode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <map>
#include <vector>

namespace voxwell::mcp::TranscriptPager {

/// UTF-16 units of transcript lines on one page, each counted with its line break.
inline constexpr std::int64_t pageBudget = 32000;
/// UTF-16 units of the header up to its last speaker legend line.
inline constexpr std::int64_t legendBudget = 2180;

inline constexpr std::string_view changedError =
    "The transcript changed since that part was read. Call get_transcript without a cursor to start again.";

/// Speakers by key, found by any canonically equivalent spelling; when two share a key, the first
/// one wins.
using SpeakerTable = std::map<std::string, const MCPSpeaker*, platform::NFCLess>;
SpeakerTable speakerTable(const std::vector<MCPSpeaker>& speakers);

/// The page the arguments ask for. Throws ToolError for a cursor that no longer fits.
std::string page(const MCPTranscript& transcript, const TranscriptArguments& arguments, std::string_view timeZoneID);

/// Title, id, recorded details and the speaker legend.
std::vector<std::string> headerLines(const MCPRecordingSummary& summary, const std::vector<MCPSpeaker>& speakers,
                                     std::string_view timeZoneID);

/// What goes between a line's positions and its words: "Dana (overlapping speech) (continued): ".
std::string speakerPrefix(const core::Turn& turn, bool continued, const SpeakerTable& speakers);

}  // namespace voxwell::mcp::TranscriptPager
