// What starts always-on capture: the folder of the buffer files, the clock it reads and an
// optional audio-session mode to use instead of the usual one. A value without equality (it holds
// a function); `now` may be called from any task.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Instant.h"

namespace voxwell::core {

struct AlwaysOnRequest {
    std::filesystem::path directory;  // fixed when the request is made
    std::function<platform::Instant()> now = [] { return platform::Instant::now(); };
    std::optional<std::string> sessionModeOverride;
};

}  // namespace voxwell::core
