/*
 * Builds each log line as one complete string and hands it to standard error in a single writeAll
 * call whose result is ignored.
 */
#include "VoxwellMCP/service/EndpointLog.h"

#include "platform/Descriptor.h"

#include <unistd.h>

namespace voxwell::mcp {

std::string_view rawValue(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::error: return "error";
    }
    return "info";
}

void StderrEndpointLog::write(LogLevel level, std::string_view line) {
    std::string text;
    // The 16 spare bytes cover " [mcp] ", the longest level name, ": " and the line feed, 15 in
    // all.
    text.reserve(subsystem_.size() + line.size() + 16);
    text.append(subsystem_).append(" [mcp] ").append(rawValue(level)).append(": ").append(line).append("\n");
    (void)platform::writeAll(STDERR_FILENO, text);
}

}  // namespace voxwell::mcp
