// The fixed description of the two MCP tools as the model sees it in tools/list: names, titles,
// descriptions, input schemas and read-only annotations. The helper and the app's endpoint serve
// this same catalog. Constants and a once-built array: any thread may use them.
#pragma once

#include "VoxwellJSON/JSONValue.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace voxwell::mcp::ToolCatalog {

inline constexpr std::string_view listRecordings = "list_recordings";
inline constexpr std::string_view getTranscript = "get_transcript";

inline constexpr std::string_view listRecordingsDescription =
    "Lists the user's recordings from the Voxwell app, newest first: id, title (marked (auto title) "
    "when a model wrote it), date and time, length, tags, the device it was recorded on, the "
    "speakers with how each name was decided, and a one-line summary when there is one. Only "
    "finished recordings are listed, together with recordings other people have shared with the user "
    "(marked \"shared by\" and the sender's name; they have no tags, and some are a summary only). Use "
    "query to search titles, transcript text and speaker names (every word must appear, "
    "case-insensitive); each result then shows its first matching line with a time. Use speaker to "
    "find recordings where a person spoke, tag to list the recordings with one tag (the whole tag "
    "name, with or without its emoji, case-insensitive; when no tag has that name, the reply lists "
    "the tags there are), and from_date/to_date (YYYY-MM-DD, the user's time zone) to limit dates. "
    "Pass a recording's id to get_transcript to read it.";

inline constexpr std::string_view getTranscriptDescription =
    "Returns one recording's transcript as lines of \"[start–end] Speaker: text\", with times from the "
    "start of the recording, after a header listing the speakers and how each name was decided. The "
    "first part starts with the recording's summary when there is one (overview, key points, "
    "decisions and action items), written by a model on the user's device, or on the sender's for a "
    "shared recording; it can be wrong, so check the transcript before relying on a detail. Names "
    "marked (auto) were recognised automatically and not confirmed. Long transcripts come in parts "
    "of about 30,000 characters: when the result ends with next_cursor, call again with that cursor "
    "and the same recording_id to continue. Use start_seconds and end_seconds to read only part of a "
    "recording.";

/// A tool with a one-line description, as the app's client set-up lists them for Claude Desktop.
struct ToolSummary {
    std::string_view name;
    std::string_view description;
};
inline constexpr std::array<ToolSummary, 2> summaries{{
    {listRecordings, "List and search recordings."},
    {getTranscript, "Read a transcript and its summary, with times and speaker names."},
}};

/// The tools/list array, list_recordings first; built once and shared by every request. The schemas
/// are announced only: arguments are read by the tools' own rules, not validated against them.
const JSONValue& tools();

/// One tool definition. "required" is written only when `required` is not empty.
JSONValue tool(std::string_view name, std::string_view title, std::string_view description,
               JSONValue::Object properties, std::span<const std::string_view> required);

}  // namespace voxwell::mcp::ToolCatalog
