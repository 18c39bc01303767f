#include "VoxwellCore/voices/SortedMean.h"

#include <algorithm>
#include <vector>

namespace voxwell::core {

float sortedMean(std::span<const float> values) {
    if (values.empty()) return 0;
    // A few values a call: a small buffer on the stack spares the allocation.
    constexpr std::size_t onStack = 16;
    float buffer[onStack];
    std::vector<float> heap;
    float* sorted = buffer;
    if (values.size() > onStack) {
        heap.assign(values.begin(), values.end());
        sorted = heap.data();
    } else {
        std::copy(values.begin(), values.end(), buffer);
    }
    std::sort(sorted, sorted + values.size(), scoreDescending);
    float sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) sum += sorted[i];
    return sum / static_cast<float>(values.size());
}

}  // namespace voxwell::core
