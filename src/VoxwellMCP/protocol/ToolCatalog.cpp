/*
 * Assembles the JSON that describes the two tools to a client. On the first request tools() runs
 * one builder for each tool; a builder lists the arguments with the texts the model reads and
 * hands them to tool(), which wraps them in the input schema and annotations. The finished array
 * is kept and handed out by reference from then on.
 */
#include "VoxwellMCP/protocol/ToolCatalog.h"

#include <utility>

namespace voxwell::mcp::ToolCatalog {
namespace {

// For arguments that need only a type and a description; those with bounds or a default write
// their object out in full.
JSONValue property(std::string_view type, std::string_view description) {
    return JSONValue::object({{"type", type}, {"description", description}});
}

JSONValue listRecordingsTool() {
    // The bounds and default in this table are only what the model is told; changing the 50 or the
    // 20 here does not change how a call is handled.
    JSONValue::Object properties{
        {"query", property("string", "Words to search for in titles, transcripts and speaker names. "
                                     "Every word must appear.")},
        {"speaker", property("string", "Only recordings where a speaker with this name spoke (named by the "
                                       "user or recognised automatically; guesses are not counted). "
                                       "Case-insensitive; part of a name is fine.")},
        {"tag", property("string", "Only recordings with this tag. The whole tag name, with or without its "
                                   "emoji, case-insensitive. When no tag has this name, the reply lists the "
                                   "tags there are.")},
        {"from_date", property("string", "Earliest date, YYYY-MM-DD or an ISO 8601 date-time, in the user's "
                                         "time zone.")},
        {"to_date", property("string", "Latest date, inclusive, YYYY-MM-DD or an ISO 8601 date-time.")},
        {"limit", JSONValue::object({{"type", "integer"},
                                     {"minimum", 1},
                                     {"maximum", 50},
                                     {"default", 20},
                                     {"description", "How many recordings to return."}})},
        {"cursor", property("string", "next_cursor from the previous call, for the next page.")},
    };
    // The empty last argument means nothing is required, so a call without arguments satisfies the
    // schema.
    return tool(listRecordings, "List recordings", listRecordingsDescription, std::move(properties), {});
}

JSONValue getTranscriptTool() {
    // The two times select by overlap, as their descriptions say: with 60 and 120, a turn from 55
    // to 65 is included because it ends after 60 and starts before 120.
    JSONValue::Object properties{
        {"recording_id", property("string", "The id from list_recordings.")},
        {"start_seconds", JSONValue::object({{"type", "number"},
                                             {"minimum", 0},
                                             {"description", "Only turns that end after this time."}})},
        {"end_seconds", JSONValue::object({{"type", "number"},
                                           {"minimum", 0},
                                           {"description", "Only turns that start before this time."}})},
        {"cursor", property("string", "next_cursor from the previous call. When given, start_seconds and "
                                      "end_seconds are ignored.")},
    };
    // The span passed to tool() owns nothing, so the names need storage that outlasts the call.
    static constexpr std::string_view required[] = {"recording_id"};
    return tool(getTranscript, "Get transcript", getTranscriptDescription, std::move(properties), required);
}

}  // namespace

const JSONValue& tools() {
    // A local static is initialised once even when several threads make the first call together,
    // and it is const afterwards, so readers need no lock.
    static const JSONValue catalog = JSONValue::array({listRecordingsTool(), getTranscriptTool()});
    return catalog;
}

JSONValue tool(std::string_view name, std::string_view title, std::string_view description,
               JSONValue::Object properties, std::span<const std::string_view> required) {
    JSONValue::Object schema{
        {"type", "object"},
        {"additionalProperties", false},
        {"properties", std::move(properties)},
    };
    if (!required.empty()) {
        JSONValue::Array names(required.begin(), required.end());
        schema.set("required", std::move(names));
    }
    // The title is written both at the top level and in the annotations, so a client finds it in
    // either place. The hints are fixed for every tool built here; a tool that changes data would
    // need them as parameters.
    return JSONValue::object({
        {"name", name},
        {"title", title},
        {"description", description},
        {"inputSchema", std::move(schema)},
        {"annotations", JSONValue::object({{"title", title},
                                           {"readOnlyHint", true},
                                           {"destructiveHint", false},
                                           {"idempotentHint", true},
                                           {"openWorldHint", false}})},
    });
}

}  // namespace voxwell::mcp::ToolCatalog
