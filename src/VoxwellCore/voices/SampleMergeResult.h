// What merging incoming samples into a profile gives: the samples to store, the ids removed, and
// which incoming samples were stored and which left out as duplicates. A plain value: any thread.
#pragma once

#include <vector>

#include "VoxwellCore/voices/CuratedSample.h"

namespace voxwell::core {

struct SampleMergeResult {
    std::vector<CuratedSample> keep;
    std::vector<platform::Uuid> evicted;
    std::vector<platform::Uuid> addedIDs;
    std::vector<platform::Uuid> skippedIDs;

    friend bool operator==(const SampleMergeResult&, const SampleMergeResult&) = default;
};

}  // namespace voxwell::core
