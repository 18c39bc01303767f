// What adding one negative to a profile gives: the negatives to store, the ids removed, and
// whether the new negative was stored. A plain value: any thread.
#pragma once

#include <vector>

#include "VoxwellCore/voices/CuratedNegative.h"

namespace voxwell::core {

struct NegativeInsertResult {
    std::vector<CuratedNegative> keep;
    std::vector<platform::Uuid> evicted;
    /// False for a duplicate.
    bool added = false;

    friend bool operator==(const NegativeInsertResult&, const NegativeInsertResult&) = default;
};

}  // namespace voxwell::core
