#include "VoxwellMCP/service/HelperProblem.h"

#include "platform/Unicode.h"

#include <string>

namespace voxwell::mcp {

std::optional<HelperProblem> detectHelperProblem(std::string_view helperPath, bool helperExists,
                                                 std::string_view homePath) {
    if (!helperExists) return HelperProblem::missing;
    // A JSON text holds Unicode only: the bytes would turn into U+FFFD, naming a file that is not there.
    if (!platform::isValidUTF8(helperPath)) return HelperProblem::notUTF8;
    if (homePath.ends_with('/')) homePath.remove_suffix(1);
    if (helperPath.starts_with("/Applications/")) return std::nullopt;
    if (!homePath.empty() && helperPath.starts_with(std::string(homePath) + "/Applications/")) return std::nullopt;
    return HelperProblem::notInApplications;
}

}  // namespace voxwell::mcp
