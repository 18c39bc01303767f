// What adding one sample to a profile gives: the samples to store, the ids removed, and whether
// the new sample was stored. A plain value: any thread.
#pragma once

#include <vector>

#include "VoxwellCore/voices/CuratedSample.h"

namespace voxwell::core {

struct SampleInsertResult {
    std::vector<CuratedSample> keep;
    std::vector<platform::Uuid> evicted;
    /// False for a duplicate.
    bool added = false;

    friend bool operator==(const SampleInsertResult&, const SampleInsertResult&) = default;
};

}  // namespace voxwell::core
