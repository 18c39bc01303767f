// The running process's own launch arguments and environment variables, read afresh at each call
// as UTF-8 texts (bytes that are not UTF-8 become U+FFFD), or the environment as its own bytes where
// values are paths. Any thread, as long as no other thread changes the environment meanwhile
// (setenv is not thread-safe in the C library).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace voxwell::platform::ProcessInfo {

using Variables = std::map<std::string, std::string, std::less<>>;

/// The argument list from /proc/self/cmdline, the program's path first.
std::vector<std::string> arguments();
/// How names and values come: as UTF-8 texts, or byte for byte (a path that is not UTF-8 must
/// still name its own file).
enum class Bytes { utf8, raw };

/// The environment as it is now; entries without "=" are skipped and the first of a repeated name
/// wins, as getenv would have it.
Variables environment(Bytes bytes = Bytes::utf8);

}  // namespace voxwell::platform::ProcessInfo
