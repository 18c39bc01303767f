// The one-line form of an app reply: standard output carries exactly one JSON text per line, so a
// reply from the app that holds a line feed is written again compactly. A pure function: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voxwell::mcp {

/// The reply unchanged when it holds no line feed; else its JSON object or array written again
/// compactly. Nothing when that is not possible (an empty or blank reply, not JSON, another
/// top-level kind, or the written form still holds a line feed).
std::optional<std::string> oneLineReply(std::string_view reply);

}  // namespace voxwell::mcp
