/*
 * Turns two NUL-terminated sources of the running process, the kernel's record of its command line
 * and the C library's environ array, into C++ containers. Neither function keeps a cache.
 */
#include "platform/ProcessInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/Unicode.h"

extern char** environ;

namespace voxwell::platform::ProcessInfo {

std::vector<std::string> arguments() {
    std::string content;
    const int descriptor = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return {};
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // Zero is the end of the file; an error other than an interruption also stops here, and
        // what was read so far is still split.
        if (count <= 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    // Each argument ends in a NUL, an empty one included.
    std::vector<std::string> list;
    std::size_t start = 0;
    // The content "a\0\0b\0" gives "a", "" and "b": start goes 0, 2, 3 and then 5, the size, which
    // ends the loop without an extra empty entry.
    while (start < content.size()) {
        std::size_t end = content.find('\0', start);
        if (end == std::string::npos) end = content.size();
        list.push_back(scrubUTF8(std::string_view(content).substr(start, end - start)));
        start = end + 1;
    }
    return list;
}

Variables environment(Bytes bytes) {
    const auto text = [bytes](std::string_view part) {
        return bytes == Bytes::raw ? std::string(part) : scrubUTF8(part);
    };
    Variables variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view line(*entry);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Only the first "=" splits, so "A=b=c" gives the name "A" and the value "b=c".
        variables.emplace(text(line.substr(0, equals)), text(line.substr(equals + 1)));
    }
    return variables;
}

}  // namespace voxwell::platform::ProcessInfo
