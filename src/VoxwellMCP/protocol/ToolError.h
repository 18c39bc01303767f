// The error a tool call throws when the model should read why it failed: the call answers with a
// tool result that carries `text` and is marked as an error. A plain value: any thread may use it.
#pragma once

#include <string>

namespace voxwell::mcp {

struct ToolError {
    std::string text;

    friend bool operator==(const ToolError&, const ToolError&) = default;
};

}  // namespace voxwell::mcp
