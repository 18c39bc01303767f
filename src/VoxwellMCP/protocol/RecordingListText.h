// The text list_recordings answers with: a header line, a numbered block for each recording of the
// page and a cursor line when more recordings match; and the recording details that the
// transcript header shares. Pure functions; any thread.
#pragma once

#include "VoxwellMCP/protocol/ListArguments.h"
#include "VoxwellMCP/protocol/MCPRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp {

/// The whole result text for one page of a query.
std::string listRecordingsText(const std::vector<MCPRecordingSummary>& items, std::int64_t total,
                               const std::optional<std::vector<std::string>>& knownTags,
                               const ListArguments& arguments, std::string_view timeZoneID);

/// The reply for a tag that no recording has, naming the tags there are.
std::string unknownTagText(std::string_view tag, const std::vector<std::string>& knownTags);

/// Date, length, sender, device, tags (at most `tagLimit`) and language, each where shown.
std::vector<std::string> recordingDetails(const MCPRecordingSummary& summary, std::string_view timeZoneID,
                                          std::size_t tagLimit);

/// "tags: a, b (+3 more)"; absent without tags.
std::optional<std::string> tagsText(const std::vector<std::string>& tags, std::size_t limit);

/// The collapsed overview, at most 240 characters with its "…"; absent when there is nothing.
std::optional<std::string> summaryPreview(const std::optional<std::string>& overview);

}  // namespace voxwell::mcp
