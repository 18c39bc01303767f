#include "VoxwellMCP/helper/LogToStderr.h"

#include "platform/Descriptor.h"

#include <string>
#include <unistd.h>

namespace voxwell::mcp {

void logToStderr(std::string_view text) {
    std::string line = "voxwell-mcp: ";
    line += text;
    line += '\n';
    // Nothing can be done about a failing standard error; the note is lost.
    (void)platform::writeAll(STDERR_FILENO, line);
}

}  // namespace voxwell::mcp
