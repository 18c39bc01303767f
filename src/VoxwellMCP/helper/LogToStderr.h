// The helper's diagnostic lines on standard error, "voxwell-mcp: " and the text; standard output
// carries only JSON-RPC replies. Any thread may call it; each line is one write.
#pragma once

#include <string_view>

namespace voxwell::mcp {

void logToStderr(std::string_view text);

}  // namespace voxwell::mcp
