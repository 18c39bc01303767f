/*
 * Turns the JSON arguments of a tool call into a checked value and throws ToolError at the first
 * one it can't accept. The id is settled first, then a cursor; the range is read when there is no
 * cursor.
 */
#include "VoxwellMCP/protocol/TranscriptArguments.h"

#include "VoxwellCore/transcript/Characters.h"
#include "VoxwellMCP/protocol/ToolError.h"

#include <algorithm>

namespace voxwell::mcp {

namespace {

std::optional<double> seconds(const JSONValue* value) {
    const auto number = value != nullptr ? value->doubleValue() : std::nullopt;
    if (!number) return std::nullopt;
    // With 0.0 as the first argument a NaN would come out as 0 too, because std::max keeps its
    // first argument when the comparison is false.
    return std::max(0.0, *number);
}

}  // namespace

TranscriptArguments TranscriptArguments::parse(const JSONValue* arguments) {
    if (arguments == nullptr) throw ToolError{std::string(idError)};
    const JSONValue* idValue = arguments->member("recording_id");
    const auto idText = idValue != nullptr ? idValue->stringValue() : std::nullopt;
    const auto id = idText ? platform::Uuid::parse(core::Characters::trimmed(*idText)) : std::nullopt;
    if (!id) throw ToolError{std::string(idError)};

    TranscriptArguments out{*id, std::nullopt, std::nullopt, std::nullopt};
    if (const JSONValue* cursor = arguments->member("cursor")) {
        const auto text = cursor->stringValue();
        out.cursor = text ? TranscriptCursor::parse(*text) : std::nullopt;
        if (!out.cursor) throw ToolError{std::string(cursorError)};
        // A range sent together with a cursor is ignored, not refused.
        return out;
    }
    out.start = seconds(arguments->member("start_seconds"));
    out.end = seconds(arguments->member("end_seconds"));
    if (!out.end) return out;
    // The end must be strictly later: 30 to 30 is refused, and so is an end of -5 alone, which was
    // raised to 0.
    const bool empty = out.start ? !(*out.start < *out.end) : !(*out.end > 0);
    if (empty) throw ToolError{std::string(rangeError)};
    return out;
}

}  // namespace voxwell::mcp
