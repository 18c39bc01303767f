// Whether the app can offer the helper to a Claude app at all, judged from where it lies on disk.
// Pure function; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::mcp {

enum class HelperProblem {
    missing,            // the helper file does not exist
    notUTF8,            // its path is not UTF-8: Claude Desktop's JSON settings cannot name it (the
                        // Claude Code command, which quotes bytes, still can)
    notInApplications,  // it exists, but the app is not installed in an Applications folder
};

// HelperProblem.detect: no value when the helper is fine to offer. Tried in the order of the cases;
// the prefix tests are plain and case-sensitive.
std::optional<HelperProblem> detectHelperProblem(std::string_view helperPath, bool helperExists,
                                                 std::string_view homePath);

}  // namespace voxwell::mcp
