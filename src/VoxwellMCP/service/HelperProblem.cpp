#include "VoxwellMCP/service/HelperProblem.h"

#include <string>

namespace voxwell::mcp {

std::optional<HelperProblem> detectHelperProblem(std::string_view helperPath, bool helperExists,
                                                 std::string_view homePath) {
    if (!helperExists) return HelperProblem::missing;
    if (homePath.ends_with('/')) homePath.remove_suffix(1);
    if (helperPath.starts_with("/Applications/")) return std::nullopt;
    if (!homePath.empty() && helperPath.starts_with(std::string(homePath) + "/Applications/")) return std::nullopt;
    return HelperProblem::notInApplications;
}

}  // namespace voxwell::mcp
