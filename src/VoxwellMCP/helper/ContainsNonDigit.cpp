/*
 * Compares plain character values, so the locale has no influence, and the sign in "-1" is enough
 * for true.
 */
#include "VoxwellMCP/helper/ContainsNonDigit.h"

#include <algorithm>

namespace voxwell::mcp {

bool containsNonDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

}  // namespace voxwell::mcp
