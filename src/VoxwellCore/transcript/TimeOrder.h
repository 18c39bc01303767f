// A strict weak order on times that stays defined for NaN, for the sorts of turn building and
// clean speech. Pure functions; any thread.
#pragma once

#include <cmath>

namespace voxwell::core::TimeOrder {

// Ascending, NaN after every number (and equivalent to another NaN), so a sort never sees an
// inconsistent comparator; infinities order as usual.
inline bool less(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// Lexicographic `less` on (first, second).
inline bool lessPair(double a1, double a2, double b1, double b2) {
    if (less(a1, b1)) return true;
    if (less(b1, a1)) return false;
    return less(a2, b2);
}

}  // namespace voxwell::core::TimeOrder
