// Adding samples and negatives to a profile: the duplicate test, the caps, eviction by redundancy
// (group scoring off) or group by group (on), and the merge of many incoming samples.
#include "VoxwellCore/voices/SampleCurator.h"

#include <algorithm>
#include <cmath>

namespace voxwell::core::SampleCurator {

namespace {

using platform::Uuid;

// A negative limit counts as 0, not as no limit. Without the clamp, -1 would become
// 18446744073709551615 in the cast and nothing would be evicted.
std::uint64_t capOf(std::int64_t limit) { return static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0)); }

// The dimension test comes first so that the cosine is taken only of vectors of equal length;
// vectors of different dimensions do not repeat each other.
bool repeats(const VoiceVector& v, const VoiceVector& w, const MatchPolicy& policy) {
    return v.dimension() == w.dimension() && reaches(VoiceVector::cosine(v, w), policy.duplicateCosine);
}

template <typename Item>
bool repeatsAny(const VoiceVector& v, std::span<const Item> items, const MatchPolicy& policy) {
    return std::any_of(items.begin(), items.end(), [&](const Item& item) { return repeats(v, item.vector, policy); });
}

// Older first, then the smaller id; a NaN time sorts after every time, so the order stays strict.
bool addedBefore(const platform::Instant& a, const Uuid& aID, const platform::Instant& b, const Uuid& bID) {
    const double x = a.secondsSince1970;
    const double y = b.secondsSince1970;
    // Exactly one time is NaN here, and a comes first only when the NaN is b's.
    if (std::isnan(x) != std::isnan(y)) return std::isnan(y);
    // Two NaN times differ by !=, so the extra test sends them on to the ids, as equal times are.
    if (x != y && !std::isnan(x)) return x < y;
    return aID < bID;
}

}  // namespace

// The pointer refers into the span and only the id is copied out. The result is empty when no
// sample has the origin named.
std::optional<platform::Uuid> oldestNamedID(std::span<const CuratedSample> samples) {
    const CuratedSample* oldest = nullptr;
    for (const auto& sample : samples) {
        if (sample.origin != SampleOrigin::named) continue;
        if (!oldest || addedBefore(sample.addedAt, sample.id, oldest->addedAt, oldest->id)) oldest = &sample;
    }
    return oldest ? std::optional(oldest->id) : std::nullopt;
}

float redundancy(const CuratedSample& sample, std::span<const CuratedSample> list) {
    std::vector<float> cosines;
    for (const auto& other : list) {
        // The sample is recognised by id, not by address, because insert passes candidates that
        // are copies of the list's entries.
        if (other.id == sample.id) continue;
        // A sample of another dimension adds 0 but still counts in the divisor: cosines 0.9 and
        // 0.7 and one such sample give 1.6 / 3, about 0.53, not 0.8.
        cosines.push_back(other.vector.dimension() == sample.vector.dimension()
                              ? VoiceVector::cosine(sample.vector, other.vector)
                              : 0.0f);
    }
    if (cosines.empty()) return 0;
    // Float sums depend on the order of adding; sorting gives the same result for the same samples
    // in whatever order the list holds them.
    std::sort(cosines.begin(), cosines.end());
    float sum = 0;
    for (float c : cosines) sum += c;
    return sum / static_cast<float>(cosines.size());
}

const CuratedSample* redundantVictim(std::span<const CuratedSample> candidates, std::span<const CuratedSample> list) {
    constexpr float nearTie = 1e-5f;
    if (candidates.empty()) return nullptr;
    const CuratedSample* best = &candidates.front();
    float bestRedundancy = redundancy(*best, list);
    for (const auto& candidate : candidates.subspan(1)) {
        const float r = redundancy(candidate, list);
        // With redundancies 0.800005 and 0.8 the two are tied and age decides; with 0.81 and 0.8
        // the first wins whatever its age. A NaN time on either side settles no tie, so the
        // current best stays.
        const bool tied = std::fabs(r - bestRedundancy) <= nearTie;
        const double at = candidate.addedAt.secondsSince1970;
        const double bestAt = best->addedAt.secondsSince1970;
        if (r > bestRedundancy + nearTie || (tied && at < bestAt) || (tied && at == bestAt && candidate.id < best->id)) {
            best = &candidate;
            bestRedundancy = r;
        }
    }
    return best;
}

SampleInsertResult insert(const CuratedSample& sample, std::span<const CuratedSample> existing,
                          const MatchPolicy& policy) {
    if (repeatsAny(sample.vector, existing, policy)) {
        return SampleInsertResult{{existing.begin(), existing.end()}, {}, false};
    }
    std::vector<CuratedSample> all(existing.begin(), existing.end());
    all.push_back(sample);
    // Taken from the existing samples only. The new sample needs no part in this, as its own id
    // already protects it.
    const auto named = oldestNamedID(existing);

    if (policy.groupScoring) {
        // The sign is tested before the cast, so a negative cap goes on to eviction, where it
        // counts as 0. Within the cap no grouping is needed.
        if (policy.maxSamplesPerProfile >= 0 && all.size() <= static_cast<std::uint64_t>(policy.maxSamplesPerProfile)) {
            return SampleInsertResult{std::move(all), {}, true};
        }
        const auto groups = groupsOf(existing, policy);  // the new sample belongs to no group
        std::set<Uuid> protectedIDs = {sample.id};
        if (named) protectedIDs.insert(*named);
        // The two sets serve the two passes of evictGrouped: the pass down to the cap spares
        // representatives and protected samples, the pass down to the ceiling spares only the
        // protected.
        std::set<Uuid> shielded = representatives(groups, existing, policy);
        shielded.insert(protectedIDs.begin(), protectedIDs.end());
        auto eviction = evictGrouped(std::move(all), groups, shielded, protectedIDs, policy);
        return SampleInsertResult{std::move(eviction.keep), std::move(eviction.evicted), true};
    }

    std::vector<Uuid> evicted;
    const std::uint64_t cap = capOf(policy.maxSamplesPerProfile);
    // One sample goes per round, because each removal changes the redundancy of those left.
    while (all.size() > cap) {
        std::vector<CuratedSample> candidates;
        for (const auto& s : all) {
            if (s.id != sample.id && (!named || s.id != *named)) candidates.push_back(s);
        }
        // Only the new and the naming sample are left, so the result may exceed the cap: a cap of
        // 1 can leave both.
        if (candidates.empty()) break;
        // Starts at the highest class. With classes 0, 2 and 2 only the first remains a candidate,
        // even if the others are more redundant.
        std::int64_t lowest = 2;
        for (const auto& c : candidates) lowest = std::min(lowest, cls(c, policy));
        std::erase_if(candidates, [&](const CuratedSample& c) { return cls(c, policy) != lowest; });
        // At least one candidate has the lowest class, so the pointer is not null. Redundancy is
        // measured against the full list, including the samples that may not be evicted.
        const Uuid victim = redundantVictim(candidates, all)->id;
        std::erase_if(all, [&](const CuratedSample& s) { return s.id == victim; });
        evicted.push_back(victim);
    }
    return SampleInsertResult{std::move(all), std::move(evicted), true};
}

// Reports the merge as the caller sees it. An incoming sample that was added and then evicted
// again appears in skippedIDs, not in evicted, since it was not stored before: if B and C come in
// and C pushes B out, C is added, B is skipped and evicted stays empty.
SampleMergeResult mergeResult(std::span<const CuratedSample> sortedIncoming, std::vector<CuratedSample> keep,
                              std::span<const platform::Uuid> evicted, const std::set<platform::Uuid>& existingIDs) {
    SampleMergeResult result;
    for (const auto& id : evicted) {
        if (existingIDs.contains(id)) result.evicted.push_back(id);
    }
    std::set<Uuid> kept;
    for (const auto& s : keep) kept.insert(s.id);
    for (const auto& s : sortedIncoming) (kept.contains(s.id) ? result.addedIDs : result.skippedIDs).push_back(s.id);
    result.keep = std::move(keep);
    return result;
}

SampleMergeResult insertMany(std::span<const CuratedSample> incoming, std::span<const CuratedSample> existing,
                             const MatchPolicy& policy) {
    std::vector<CuratedSample> sorted(incoming.begin(), incoming.end());
    // Of two incoming samples that repeat each other, the older is met first and is the one
    // accepted.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CuratedSample& a, const CuratedSample& b) {
        return addedBefore(a.addedAt, a.id, b.addedAt, b.id);
    });
    std::set<Uuid> existingIDs;
    for (const auto& s : existing) existingIDs.insert(s.id);

    if (policy.groupScoring) {
        std::vector<CuratedSample> accepted;
        for (const auto& s : sorted) {
            // Accepted samples are tested too, as nothing is inserted until the loop ends. The
            // template argument is spelled out because it cannot be deduced from a vector.
            if (!repeatsAny(s.vector, existing, policy) && !repeatsAny<CuratedSample>(s.vector, accepted, policy)) {
                accepted.push_back(s);
            }
        }
        std::vector<CuratedSample> all(existing.begin(), existing.end());
        all.insert(all.end(), accepted.begin(), accepted.end());
        if (policy.maxSamplesPerProfile >= 0 && all.size() <= static_cast<std::uint64_t>(policy.maxSamplesPerProfile)) {
            return mergeResult(sorted, std::move(all), {}, existingIDs);
        }
        // Earlier and incoming samples are grouped apart.
        auto groups = groupsOf(existing, policy);
        auto incomingGroups = groupsOf(accepted, policy);
        groups.insert(groups.end(), incomingGroups.begin(), incomingGroups.end());
        std::set<Uuid> protectedIDs;
        // The oldest named sample of each side is protected. Other incoming samples have no
        // protection here, unlike the single new sample of insert.
        if (const auto named = oldestNamedID(existing)) protectedIDs.insert(*named);
        if (const auto named = oldestNamedID(accepted)) protectedIDs.insert(*named);
        std::set<Uuid> shielded = representatives(groups, all, policy);
        shielded.insert(protectedIDs.begin(), protectedIDs.end());
        auto eviction = evictGrouped(std::move(all), groups, shielded, protectedIDs, policy);
        return mergeResult(sorted, std::move(eviction.keep), eviction.evicted, existingIDs);
    }

    std::vector<CuratedSample> current(existing.begin(), existing.end());
    std::vector<Uuid> evicted;
    // Without groups the samples go in one at a time, each tested against what is kept at that
    // moment. A later one may evict an earlier one of the same merge.
    for (const auto& s : sorted) {
        auto inserted = insert(s, current, policy);
        if (!inserted.added) continue;
        current = std::move(inserted.keep);
        evicted.insert(evicted.end(), inserted.evicted.begin(), inserted.evicted.end());
    }
    return mergeResult(sorted, std::move(current), evicted, existingIDs);
}

NegativeInsertResult insertNegative(const CuratedNegative& negative, std::span<const CuratedNegative> existing,
                                    const MatchPolicy& policy) {
    for (const auto& kept : existing) {
        // The source must be present to match; otherwise two negatives without a source would
        // compare equal and the second would be refused.
        if ((negative.sourceSpeakerID && negative.sourceSpeakerID == kept.sourceSpeakerID) ||
            repeats(negative.vector, kept.vector, policy)) {
            return NegativeInsertResult{{existing.begin(), existing.end()}, {}, false};
        }
    }
    std::vector<CuratedNegative> all(existing.begin(), existing.end());
    all.push_back(negative);
    std::vector<Uuid> evicted;
    const std::uint64_t cap = capOf(policy.maxNegativesPerProfile);
    while (all.size() > cap) {
        const CuratedNegative* oldest = nullptr;
        for (const auto& n : all) {
            // The new negative is passed over, so it stays even with a cap of 0, where the loop
            // ends once nothing else is left.
            if (n.id == negative.id) continue;
            if (!oldest || addedBefore(n.addedAt, n.id, oldest->addedAt, oldest->id)) oldest = &n;
        }
        if (!oldest) break;
        // The id is copied because oldest points into the vector that the next line changes.
        const Uuid victim = oldest->id;
        std::erase_if(all, [&](const CuratedNegative& n) { return n.id == victim; });
        evicted.push_back(victim);
    }
    return NegativeInsertResult{std::move(all), std::move(evicted), true};
}

}  // namespace voxwell::core::SampleCurator
