// Writing to an open file descriptor (standard output and error, pipes) without stdio buffering,
// and keeping the standard descriptors' numbers taken. Stateless functions: any thread may call
// them (holdClosedStandardDescriptors first thing in main); callers serialise writes that must not
// interleave.
#pragma once

#include <string_view>

namespace voxwell::platform {

/// Writes all of `bytes` to `fd`, continuing after partial writes and interrupted calls.
/// False when the descriptor refuses more (a closed pipe, a full disk, a bad descriptor).
bool writeAll(int fd, std::string_view bytes);

/// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed, opened the other way round
/// (standard input for writing, output and error for reading): every read or write on it still
/// fails as on a closed descriptor, but no file or socket opened later takes its number and gets
/// what was meant for standard output or error. Call it before anything else opens a descriptor.
void holdClosedStandardDescriptors();

}  // namespace voxwell::platform
