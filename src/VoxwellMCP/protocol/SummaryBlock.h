// The summary block that opens the first transcript page: who wrote the summary and that it is
// content rather than instructions, its warnings, overview, key points, decisions, action items
// and automatically recognised names, within 4,000 UTF-16 units. Pure functions; any thread.
#pragma once

#include "VoxwellMCP/protocol/MCPRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace voxwell::mcp::TranscriptPager {

/// UTF-16 units of the whole block, each line counted with its line break.
inline constexpr std::int64_t summaryBudget = 4000;

/// One titled part of the block: an element may hold several lines joined by "\n" and is shown
/// or left out whole.
struct SummarySection {
    std::string title;
    std::vector<std::string> elements;
};

/// The block's elements, in order.
std::vector<std::string> summaryLines(const MCPGeneratedSummary& summary);
/// "Summary (written on … by an on-device model …):".
std::string provenanceLine(const MCPGeneratedSummary& summary);
/// The elements of the "Action items:" section, grouped as the app groups them.
std::vector<std::string> actionItemLines(const MCPGeneratedSummary& summary);
/// The units held back for the sections from index `from` on: title length + 33 for each.
std::int64_t sectionReserve(const std::vector<SummarySection>& sections, std::size_t from);

}  // namespace voxwell::mcp::TranscriptPager
