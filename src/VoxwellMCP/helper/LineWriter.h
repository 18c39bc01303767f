// The one writer of reply lines to standard output: each reply and its line feed go out in one
// write, never interleaved. Any thread may call `write`; calls run one at a time.
#pragma once

#include <functional>
#include <mutex>
#include <string_view>

namespace voxwell::mcp {

class LineWriter {
public:
    /// `onClosed` runs once, on the thread of the first write that fails; in the helper it ends
    /// the process with status 0.
    LineWriter(int handle, std::function<void()> onClosed);

    /// Writes the line and a line feed unless the writer is closed. Never fails to its caller.
    void write(std::string_view line);

private:
    int handle_;
    std::function<void()> onClosed_;
    std::mutex mutex_;
    bool closed_ = false;
};

}  // namespace voxwell::mcp
