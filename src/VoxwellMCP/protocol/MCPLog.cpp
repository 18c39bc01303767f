#include "VoxwellMCP/protocol/MCPLog.h"

#include "BuildConfig.h"

#include <cstdio>
#include <string>

namespace voxwell::mcp::MCPLog {

namespace {

struct Logger {
    std::string prefix = std::string(build::appBundleIdentifier) + " [mcp] error: ";

    void write(std::string_view message) const {
        std::string line = prefix;
        line.append(message);
        line += '\n';
        // One write per line, so lines of concurrent requests never interleave.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
};

const Logger& logger() {
    static const Logger instance;
    return instance;
}

}  // namespace

void error(std::string_view message) { logger().write(message); }

}  // namespace voxwell::mcp::MCPLog
