/*
 * Compares two match runs entry by entry, relying on both maps being sorted by the same key order.
 */
#include "VoxwellCore/voices/MatchRun.h"

#include <algorithm>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

namespace {

template <typename Map>
bool sameEntries(const Map& a, const Map& b) {
    // The sizes must be compared first: std::equal is given no end for b and would read past it if
    // b were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return sameText(x.first, y.first) && x.second == y.second;
           });
}

}  // namespace

bool operator==(const MatchRun& a, const MatchRun& b) {
    return sameEntries(a.decisions, b.decisions) && sameEntries(a.traces, b.traces);
}

}  // namespace voxwell::core
