// The parsed arguments of get_transcript: the recording, an optional range in seconds, or the
// cursor of a continued page. Pure functions; any thread.
#pragma once

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/TranscriptCursor.h"
#include "platform/Uuid.h"

#include <optional>
#include <string_view>

namespace voxwell::mcp {

struct TranscriptArguments {
    platform::Uuid id;
    /// Seconds from the start of the recording; never negative.
    std::optional<double> start;
    std::optional<double> end;
    /// Where a continued page starts; when set, start and end are absent.
    std::optional<TranscriptCursor> cursor;

    static constexpr std::string_view idError = "recording_id must be an id from list_recordings.";
    static constexpr std::string_view cursorError =
        "That cursor isn't valid. Call get_transcript without a cursor to start again.";
    static constexpr std::string_view rangeError = "end_seconds must be after start_seconds.";

    /// `arguments` is nullptr when absent. Throws ToolError.
    static TranscriptArguments parse(const JSONValue* arguments);

    friend bool operator==(const TranscriptArguments&, const TranscriptArguments&) = default;
};

}  // namespace voxwell::mcp
