// The digit check for numbers that come from outside (an environment variable, an HTTP header):
// only the ASCII digits 0 to 9 count. A pure function: any thread may call it.
#pragma once

#include <string_view>

namespace voxwell::mcp {

/// True when any byte lies outside "0" to "9", so any non-ASCII character counts as a non-digit;
/// false for the empty text.
bool containsNonDigit(std::string_view text);

}  // namespace voxwell::mcp
