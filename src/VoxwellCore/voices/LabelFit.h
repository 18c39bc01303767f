// How well a saved label fits a group: how many of its vectors are still members (bit for bit),
// and the quantised mean cosine to the members. A plain value: any thread.
#pragma once

#include <cstdint>

namespace voxwell::core {

struct LabelFit {
    std::int64_t present = 0;
    std::int64_t linkage = 0;

    friend bool operator==(const LabelFit&, const LabelFit&) = default;
};

}  // namespace voxwell::core
