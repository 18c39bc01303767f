// The mean of a few single-precision scores added largest first, so that it does not depend on
// the order the scores came in. Every top-K score of voice matching is one. Pure: any thread.
#pragma once

#include <span>

namespace voxwell::core {

/// The values sorted descending, added in float from the largest, divided by their count. NaN
/// sorts after every number. An empty list (which no caller passes) gives 0.
float sortedMean(std::span<const float> values);

/// The descending order of scores, with NaN after every number: a strict weak order, as sorting
/// requires (a plain a > b is none once a NaN takes part).
inline bool scoreDescending(float a, float b) {
    if (b != b) return a == a;
    return a > b;
}

}  // namespace voxwell::core
