/*
 * Builds, intersects and hashes time spans.
 */
#include "VoxwellCore/transcript/TimeRange.h"

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

// Both members use the same test, so (5, 2) is stored as 2 to 5, while a NaN makes both tests
// false and leaves a and b in place.
TimeRange::TimeRange(double a, double b) : start(b < a ? b : a), end(b < a ? a : b) {}

TimeRange TimeRange::unordered(double start, double end) {
    TimeRange range;
    range.start = start;
    range.end = end;
    return range;
}

double TimeRange::overlap(const TimeRange& other) const {
    // For 0 to 4 and 3 to 9, lo is 3 and hi is 4.
    const double lo = start < other.start ? other.start : start;
    const double hi = other.end < end ? other.end : end;
    // Written so that a NaN anywhere gives 0 rather than NaN.
    return hi - lo > 0 ? hi - lo : 0;
}

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::TimeRange>::operator()(const voxwell::core::TimeRange& range) const noexcept {
    std::size_t seed = voxwell::core::hashTime(range.start);
    voxwell::core::hashCombine(seed, voxwell::core::hashTime(range.end));
    return seed;
}
