// The search match the library puts on each list_recordings result: the first turn whose text
// holds the first search word, with a window of about 160 characters around it. Offered to the
// app's library implementation. Pure functions; any thread.
#pragma once

#include "VoxwellCore/transcript/TranscriptDocument.h"
#include "VoxwellCore/transcript/Turn.h"
#include "VoxwellMCP/protocol/MCPRecords.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp::Snippet {

/// Characters a window holds, not counting its "…" marks.
inline constexpr std::size_t windowLength = 160;

/// The first turn that contains the first term (terms arrive lower-cased); absent without terms
/// or without a match.
std::optional<MCPSnippet> make(const core::TranscriptDocument& document, const std::vector<std::string>& terms,
                               const std::map<std::string, MCPSpeaker>& speakers);

/// The turn's label; absent without a speaker key, "Unknown speaker" for a key not in the table.
std::optional<std::string> speakerName(const core::Turn& turn, const std::map<std::string, MCPSpeaker>& speakers);

/// The text itself when short enough, otherwise a window around the first case-insensitive
/// occurrence of the term, cut at word boundaries where it can be, with "…" where text was left out.
std::string window(std::string_view text, std::string_view term);

}  // namespace voxwell::mcp::Snippet
