// Writing to an open file descriptor (standard output and error, pipes) without stdio buffering.
// Stateless functions: any thread may call them; callers serialise writes that must not interleave.
#pragma once

#include <string_view>

namespace voxwell::platform {

/// Writes all of `bytes` to `fd`, continuing after partial writes and interrupted calls.
/// False when the descriptor refuses more (a closed pipe, a full disk, a bad descriptor).
bool writeAll(int fd, std::string_view bytes);

}  // namespace voxwell::platform
