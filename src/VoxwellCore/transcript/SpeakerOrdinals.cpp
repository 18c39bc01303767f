#include "VoxwellCore/transcript/SpeakerOrdinals.h"

#include <algorithm>

namespace voxwell::core::SpeakerOrdinals {

bool isPlaceholderLabel(std::string_view label) {
    // Bytes suffice: any non-ASCII byte (a combining mark, another script's digit) rules it out.
    return label.size() >= 2 && label.front() == 'U' &&
           std::all_of(label.begin() + 1, label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Ordinals ordinals(const std::vector<Turn>& turns) {
    Ordinals seen;  // value unused until numbering
    std::vector<std::string_view> others;
    std::vector<std::string_view> placeholders;
    for (const Turn& turn : turns) {
        const auto& label = turn.effectiveSpeakerKey();
        if (!label || !seen.emplace(*label, 0).second) continue;
        (isPlaceholderLabel(*label) ? placeholders : others).push_back(*label);
    }
    std::int64_t next = 1;
    for (const auto* list : {&others, &placeholders}) {
        for (std::string_view label : *list) seen.find(std::string(label))->second = next++;
    }
    return seen;
}

}  // namespace voxwell::core::SpeakerOrdinals
