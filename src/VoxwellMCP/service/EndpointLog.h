// Where the app-side endpoint writes its log lines ("request method=... status=..."): an interface,
// so that tests can capture the lines, with a Linux form that writes them to standard error.
// Implementations must accept lines from any number of threads at once.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace voxwell::mcp {

enum class LogLevel { info, error };
std::string_view rawValue(LogLevel level);

class EndpointLog {
public:
    virtual ~EndpointLog() = default;
    /// One line without its line feed; it never holds a client-chosen text.
    virtual void write(LogLevel level, std::string_view line) = 0;
};

/// "<subsystem> [mcp] <level>: <line>" on standard error, one write per line so that lines from
/// several threads never interleave.
class StderrEndpointLog final : public EndpointLog {
public:
    explicit StderrEndpointLog(std::string subsystem) : subsystem_(std::move(subsystem)) {}
    void write(LogLevel level, std::string_view line) override;

private:
    const std::string subsystem_;
};

}  // namespace voxwell::mcp
