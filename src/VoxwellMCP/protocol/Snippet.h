// The search match the library puts on each list_recordings result: the first turn whose text
// holds the first search word, with a window of about 160 characters around it. Offered to the
// app's library implementation. Pure functions; any thread.
#pragma once

#include "VoxwellCore/transcript/TranscriptDocument.h"
#include "VoxwellCore/transcript/Turn.h"
#include "VoxwellMCP/protocol/MCPRecords.h"
#include "platform/Unicode.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp::Snippet {

/// Characters a window holds, not counting its "…" marks.
inline constexpr std::size_t windowLength = 160;

/// Speakers by key, found by any canonically equivalent spelling of it.
using SpeakerTable = std::map<std::string, MCPSpeaker, platform::NFCLess>;

/// The first turn that contains the first term (terms arrive lower-cased), compared as canonically
/// equivalent text; absent without terms or without a match.
std::optional<MCPSnippet> make(const core::TranscriptDocument& document, const std::vector<std::string>& terms,
                               const SpeakerTable& speakers);

/// The turn's label; absent without a speaker key, "Unknown speaker" for a key not in the table.
std::optional<std::string> speakerName(const core::Turn& turn, const SpeakerTable& speakers);

/// The text itself when short enough, otherwise a window around the first case-insensitive,
/// canonically equivalent occurrence of the term, cut at word boundaries where it can be, with "…" where text was left out.
std::string window(std::string_view text, std::string_view term);

}  // namespace voxwell::mcp::Snippet
