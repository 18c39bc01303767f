/*
 * Maps a control name to a file below the given root and returns its cleaned text. One name has
 * its own list of candidate files; the others are checked and then turned into a relative path.
 */
#include "platform/SystemControl.h"

#include "platform/Files.h"
#include "platform/Unicode.h"

#include <array>

namespace voxwell::platform {

namespace {

constexpr std::size_t largestControl = 65536;

std::optional<std::string> controlFile(const std::filesystem::path& path) {
    std::error_code error;
    auto content = readFile(path, largestControl, error);
    if (!content) return std::nullopt;
    // Cutting at the NUL comes first, so that "Board\n\0" ends in its line break and is trimmed to
    // "Board".
    if (const std::size_t nul = content->find('\0'); nul != std::string::npos) content->resize(nul);
    while (!content->empty() && (content->back() == '\n' || content->back() == '\r')) content->pop_back();
    // Empty text counts as no answer, which lets the model lookup go on to its next file.
    if (content->empty()) return std::nullopt;
    return scrubUTF8(*content);
}

}  // namespace

std::optional<std::string> sysctlString(std::string_view name, const std::filesystem::path& root) {
    if (name == "hw.model") {
        for (const char* file : {"sys/devices/virtual/dmi/id/product_name", "proc/device-tree/model"}) {
            if (auto model = controlFile(root / file)) return model;
        }
        return std::nullopt;
    }
    // A name is dot-separated words; anything that could step outside /proc/sys is no control.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
        name.front() == '.' || name.back() == '.') {
        return std::nullopt;
    }
    // "kernel.osrelease" becomes "kernel/osrelease". A leading dot would become a leading slash
    // here, and joining an absolute path would discard the root.
    std::string relative(name);
    for (char& c : relative) {
        if (c == '.') c = '/';
    }
    return controlFile(root / "proc/sys" / relative);
}

}  // namespace voxwell::platform
