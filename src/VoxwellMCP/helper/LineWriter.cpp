#include "VoxwellMCP/helper/LineWriter.h"

#include "platform/Descriptor.h"

#include <string>
#include <utility>

namespace voxwell::mcp {

LineWriter::LineWriter(int handle, std::function<void()> onClosed)
    : handle_(handle), onClosed_(std::move(onClosed)) {}

void LineWriter::write(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes += line;
    bytes += '\n';
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (platform::writeAll(handle_, bytes)) return;
        closed_ = true;
    }
    // Outside the lock: the action may end the process, and other writers must not wait on it.
    if (onClosed_) onClosed_();
}

}  // namespace voxwell::mcp
