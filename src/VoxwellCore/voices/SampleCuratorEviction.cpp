// Group-aware eviction: keep a representative of every group as long as the cap allows, thin the
// largest groups first; past the ceiling give up representatives, nearest groups first.
#include <algorithm>
#include <limits>
#include <map>

#include "VoxwellCore/voices/SampleCurator.h"

namespace voxwell::core::SampleCurator {

namespace {

using platform::Uuid;

// The least int64: a missing value in the rank records, which loses wherever larger is preferred.
constexpr std::int64_t missingRank = std::numeric_limits<std::int64_t>::min();

// The group key of every sample, fixed for the call: the last group listing it, else its own id.
class GroupKeys {
public:
    // insert_or_assign lets a later group replace the key from an earlier one, so the order of the
    // groups matters when an id is listed twice.
    explicit GroupKeys(std::span<const SampleGrouping::Group> groups) {
        for (const auto& group : groups) {
            for (const auto& member : group.memberIDs) keys_.insert_or_assign(member, group.key);
        }
    }
    // A sample in no group forms a group of one under its own id, as the new sample of insert
    // does. The reference points into the sample or this map, so both must outlive its use.
    const Uuid& of(const CuratedSample& sample) const {
        const auto found = keys_.find(sample.id);
        return found == keys_.end() ? sample.id : found->second;
    }

private:
    std::map<Uuid, Uuid> keys_;
};

// Average linkages between sets of the call's samples (by position in the full list), from one
// table of their cosines: the same numbers as SampleGrouping::averageLinkage, each cosine computed
// once rather than once per pass.
class Linkages {
public:
    // The table reads the vectors through a callback into the caller's list. That list must
    // outlive this object and keep its order, as positions identify the samples.
    explicit Linkages(std::span<const CuratedSample> all)
        : all_(all), cosines_(all.size(), [all](std::size_t i) -> const VoiceVector& { return all[i].vector; }) {}

    /// q of the linkage; missingRank when either set is empty or a dimension differs from a[0]'s.
    std::int64_t quantised(std::span<const std::size_t> a, std::span<const std::size_t> b) const {
        if (a.empty() || b.empty()) return missingRank;
        const std::size_t dimension = all_[a[0]].vector.dimension();
        const auto other = [&](std::size_t i) { return all_[i].vector.dimension() != dimension; };
        if (std::any_of(a.begin(), a.end(), other) || std::any_of(b.begin(), b.end(), other)) return missingRank;
        // The linkage becomes an integer, so ranks compare exactly and need no near-tie margin.
        return SampleGrouping::q(SampleGrouping::clusterLinkage(a, b, cosines_));
    }

private:
    std::span<const CuratedSample> all_;
    SampleGrouping::CosineTable cosines_;
};

// What decides an eviction down to the cap. size counts the members of the group still present,
// the candidate included; redundancy is the candidate's linkage to the others, or missingRank when
// it is alone.
struct CapRank {
    std::size_t sample;
    std::int64_t cls;
    std::int64_t size;
    Uuid key;
    std::int64_t redundancy;
};

// What decides an eviction down to the ceiling. nearest belongs to the group, so its members share
// the same value.
struct CeilingRank {
    std::size_t sample;
    std::int64_t cls;
    std::int64_t nearest;
};

// The state of one round, held by reference: it must not outlive the locals of evictGrouped it
// points to.
struct Pass {
    std::span<const CuratedSample> all;
    const std::vector<std::size_t>& current;
    const std::vector<Uuid>& keyOf;  // by position in all
    const Linkages& linkages;
    const MatchPolicy& policy;

    // Only samples still in current count, so a group's size shrinks as its members are evicted.
    std::vector<std::size_t> withKey(const Uuid& key) const {
        std::vector<std::size_t> members;
        for (std::size_t i : current) {
            if (keyOf[i] == key) members.push_back(i);
        }
        return members;
    }
};

// For a group at positions 0, 1 and 2, candidate 1 gets size 3 and its linkage to 0 and 2.
CapRank capRank(std::size_t candidate, const Pass& pass) {
    const Uuid& key = pass.keyOf[candidate];
    const auto members = pass.withKey(key);
    std::vector<std::size_t> others;
    for (std::size_t i : members) {
        if (pass.all[i].id != pass.all[candidate].id) others.push_back(i);
    }
    const std::size_t alone[] = {candidate};
    return CapRank{candidate, cls(pass.all[candidate], pass.policy), static_cast<std::int64_t>(members.size()), key,
                   pass.linkages.quantised(alone, others)};
}

// Older first: milliseconds, then the id.
bool olderFirst(const CuratedSample& a, const CuratedSample& b) {
    if (a.addedAtMillis() != b.addedAtMillis()) return a.addedAtMillis() < b.addedAtMillis();
    return a.id < b.id;
}

// Lower class first, then the larger group: within one class a sample from a group of 4 goes
// before one from a group of 2, however redundant the latter is. The key picks one group among
// equal sizes, so redundancy is compared only between members of the same group.
bool evictedBeforeInCap(const CapRank& a, const CapRank& b, std::span<const CuratedSample> all) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.size != b.size) return a.size > b.size;
    if (a.key != b.key) return a.key < b.key;
    if (a.redundancy != b.redundancy) return a.redundancy > b.redundancy;
    return olderFirst(all[a.sample], all[b.sample]);
}

// After the class, a group close to another goes first, since the other still represents similar
// samples.
bool evictedBeforeInCeiling(const CeilingRank& a, const CeilingRank& b, std::span<const CuratedSample> all) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.nearest != b.nearest) return a.nearest > b.nearest;
    return olderFirst(all[a.sample], all[b.sample]);
}

// The largest quantised linkage of every key's group to any other group present.
std::map<Uuid, std::int64_t> nearestOfKeys(const Pass& pass) {
    // Keys come from the samples still present, so a group that has been emptied no longer counts
    // as a neighbour.
    std::vector<Uuid> keys;
    for (std::size_t i : pass.current) {
        if (std::find(keys.begin(), keys.end(), pass.keyOf[i]) == keys.end()) keys.push_back(pass.keyOf[i]);
    }
    std::vector<std::vector<std::size_t>> members;
    for (const auto& key : keys) members.push_back(pass.withKey(key));
    std::map<Uuid, std::int64_t> nearest;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Stays at missingRank when there is no other group, or none of the same dimension. Such a
        // group ranks last within its class.
        std::int64_t best = missingRank;
        for (std::size_t other = 0; other < keys.size(); ++other) {
            if (other != k) best = std::max(best, pass.linkages.quantised(members[k], members[other]));
        }
        nearest.emplace(keys[k], best);
    }
    return nearest;
}

}  // namespace

std::int64_t cls(const CuratedSample& sample, const MatchPolicy& policy) {
    // Tested before trust, so an automatic sample is class 0 whatever the policy says of its
    // seconds.
    if (isAutomatic(sample.origin)) return 0;
    return SampleTrust::isTrusted(sample.origin, sample.speechSeconds, policy) ? 2 : 1;
}

std::vector<SampleGrouping::Group> groupsOf(std::span<const CuratedSample> samples, const MatchPolicy& policy) {
    std::vector<SampleGrouping::Item> items;
    std::set<std::size_t> dimensions;
    for (const auto& sample : samples) {
        items.push_back({sample.id, sample.vector, "", sample.addedAtMillis()});
        dimensions.insert(sample.vector.dimension());
    }
    std::vector<SampleGrouping::Group> groups;
    // The set yields each dimension once and in ascending order, which fixes the order of the
    // groups whatever the order of the samples. No samples give no groups.
    for (std::size_t dimension : dimensions) {
        auto ofDimension = SampleGrouping::group(items, static_cast<std::int64_t>(dimension),
                                                 SampleGroupPolicy{policy.groupJoinCosine});
        groups.insert(groups.end(), std::make_move_iterator(ofDimension.begin()),
                      std::make_move_iterator(ofDimension.end()));
    }
    return groups;
}

std::set<platform::Uuid> representatives(std::span<const SampleGrouping::Group> groups,
                                         std::span<const CuratedSample> samples, const MatchPolicy& policy) {
    std::map<Uuid, const CuratedSample*> byID;
    for (const auto& sample : samples) byID.emplace(sample.id, &sample);  // the first of an id counts
    std::set<Uuid> chosen;
    for (const auto& group : groups) {
        const CuratedSample* shortOne = nullptr;
        const CuratedSample* trusted = nullptr;
        // Takes the ids in the group's own order. Classes 0, 1, 2, 2 choose the third; 0, 1, 1
        // choose the second. A group with only automatic samples gets no representative, so the
        // cap pass may empty it unless something else shields its members.
        for (const auto& id : group.representativeIDs) {
            const auto found = byID.find(id);
            if (found == byID.end()) continue;
            const auto c = cls(*found->second, policy);
            if (c == 2) {
                trusted = found->second;
                break;
            }
            if (c == 1 && !shortOne) shortOne = found->second;
        }
        if (const CuratedSample* representative = trusted ? trusted : shortOne) chosen.insert(representative->id);
    }
    return chosen;
}

Eviction evictGrouped(std::vector<CuratedSample> all, std::span<const SampleGrouping::Group> groups,
                      const std::set<platform::Uuid>& shielded, const std::set<platform::Uuid>& protectedIDs,
                      const MatchPolicy& policy) {
    const auto cap = static_cast<std::uint64_t>(std::max<std::int64_t>(policy.maxSamplesPerProfile, 0));
    // The ceiling is raised to the cap when set lower: a cap of 20 and a ceiling of 10 give 20 for
    // both.
    const auto ceiling = std::max(static_cast<std::uint64_t>(std::max<std::int64_t>(policy.sampleCeilingPerChannel, 0)), cap);
    const GroupKeys groupKeys(groups);
    std::vector<Uuid> keyOf;
    // Keys are fixed by position before the first eviction, so a sample keeps its group however
    // many others leave.
    for (const auto& sample : all) keyOf.push_back(groupKeys.of(sample));
    const Linkages linkages(all);
    std::vector<std::size_t> current(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) current[i] = i;
    Eviction result;
    // Only positions are dropped. The list itself stays untouched, which keeps the positions, the
    // linkages and the id passed by reference valid. Samples sharing the id go together and are
    // recorded once.
    const auto remove = [&](const Uuid& id) {
        std::erase_if(current, [&](std::size_t i) { return all[i].id == id; });
        result.evicted.push_back(id);
    };

    // Ranks are worked out afresh each round, as one removal changes the sizes and redundancies in
    // its group.
    while (current.size() > cap) {
        const Pass pass{all, current, keyOf, linkages, policy};
        std::optional<CapRank> victim;
        for (std::size_t i : current) {
            if (shielded.contains(all[i].id)) continue;
            const CapRank rank = capRank(i, pass);
            if (!victim || evictedBeforeInCap(rank, *victim, all)) victim = rank;
        }
        // Only shielded samples remain, and the count may stay between the cap and the ceiling.
        if (!victim) break;
        remove(all[victim->sample].id);
    }
    // Reached with work to do only when the first loop ran out of candidates, so those given up
    // here are representatives. With cap 5, ceiling 8 and 12 samples, 10 of them shielded, the
    // first loop evicts 2 and this one 2 more, leaving 8.
    while (current.size() > ceiling) {
        const Pass pass{all, current, keyOf, linkages, policy};
        const auto nearest = nearestOfKeys(pass);
        std::optional<CeilingRank> victim;
        for (std::size_t i : current) {
            if (protectedIDs.contains(all[i].id)) continue;
            // The map has an entry for the key of each sample in current, so at() finds it.
            const CeilingRank rank{i, cls(all[i], policy), nearest.at(keyOf[i])};
            if (!victim || evictedBeforeInCeiling(rank, *victim, all)) victim = rank;
        }
        // Only protected samples are left; they are kept even above the ceiling.
        if (!victim) break;
        remove(all[victim->sample].id);
    }
    result.keep.reserve(current.size());
    // Moving out of the list must wait until here, since the rankings read its samples. Positions
    // in current are still ascending, so the kept samples stay in their original order.
    for (std::size_t i : current) result.keep.push_back(std::move(all[i]));
    return result;
}

}  // namespace voxwell::core::SampleCurator
