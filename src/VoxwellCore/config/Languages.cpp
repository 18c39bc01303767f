/*
 * Scans the language table for a code's name: "de" gives "German", while "DE" comes back
 * unchanged.
 */
#include "VoxwellCore/config/Languages.h"

namespace voxwell::core::Languages {

std::string name(std::optional<std::string_view> code) {
    if (!code) return "Auto";
    for (const auto& [listed, english] : all) {
        if (listed == *code) return std::string(english);
    }
    return std::string(*code);
}

}  // namespace voxwell::core::Languages
