#include "VoxwellCore/voices/VoiceMatcher.h"

#include <algorithm>
#include <vector>

#include "VoxwellCore/voices/SortedMean.h"

namespace voxwell::core::VoiceMatcher {

namespace {

// The best `count` values of `values` (all when there are fewer), in descending order.
void keepBest(std::vector<float>& values, std::uint64_t count) {
    const auto kept = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(count, values.size()));
    std::partial_sort(values.begin(), values.begin() + kept, values.end(), scoreDescending);
    values.resize(static_cast<std::size_t>(kept));
}

}  // namespace

std::optional<float> pairScore(std::span<const float> trusted, std::span<const float> untrusted, std::int64_t topK) {
    const std::uint64_t places = topK >= 2 ? static_cast<std::uint64_t>(topK) : 1;
    std::vector<float> chosen;
    if (!trusted.empty()) {
        const auto anchor = std::min_element(trusted.begin(), trusted.end(), scoreDescending);
        std::vector<float> rest;
        rest.reserve(trusted.size() - 1 + untrusted.size());
        rest.insert(rest.end(), trusted.begin(), anchor);
        rest.insert(rest.end(), anchor + 1, trusted.end());
        rest.insert(rest.end(), untrusted.begin(), untrusted.end());
        keepBest(rest, places - 1);
        chosen.push_back(*anchor);
        chosen.insert(chosen.end(), rest.begin(), rest.end());
    } else if (untrusted.empty()) {
        return std::nullopt;
    } else {
        chosen.assign(untrusted.begin(), untrusted.end());
        keepBest(chosen, places);
    }
    return sortedMean(chosen);
}

}  // namespace voxwell::core::VoiceMatcher
