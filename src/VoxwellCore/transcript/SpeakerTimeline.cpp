/*
 * Answers both queries by scanning the turns in list order, so the turns need not be sorted and
 * the earlier-listed turn wins where several hold a time.
 */
#include "VoxwellCore/transcript/SpeakerTimeline.h"

namespace voxwell::core::SpeakerTimeline {

std::vector<std::optional<std::string>> buckets(const std::vector<Turn>& turns, double duration,
                                                std::int64_t n) {
    std::vector<std::optional<std::string>> entries;
    // Written as a negation so that a NaN duration is rejected too.
    if (n <= 0 || !(duration > 0)) return entries;
    entries.reserve(static_cast<std::size_t>(n));
    const double count = static_cast<double>(n);
    for (std::int64_t i = 0; i < n; ++i) {
        // With duration 10 and n = 4 the centres are 1.25, 3.75, 6.25 and 8.75.
        const double centre = duration * ((static_cast<double>(i) + 0.5) / count);
        std::optional<std::string> entry;
        for (const Turn& turn : turns) {
            if (turn.range.contains(centre)) {
                // A holding turn without a key still ends the search, leaving the bucket empty.
                entry = turn.effectiveSpeakerKey();
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::size_t> turnIndex(const std::vector<Turn>& turns, double t) {
    for (std::size_t i = 0; i < turns.size(); ++i) {
        if (turns[i].range.contains(t)) return i;
    }
    for (std::size_t i = turns.size(); i-- > 0;) {
        if (turns[i].range.start <= t) return i;
    }
    return std::nullopt;
}

}  // namespace voxwell::core::SpeakerTimeline
