/*
 * Placement is greedy: fit measures each anchor against each group, the qualifying pairs are
 * sorted best first, and one pass hands them out. An anchor is bound to the first group it meets
 * in that order and tries no second, so one that loses its group becomes a contender there even if
 * another group would have accepted it. Linkages are held in the integer form of
 * SampleGrouping::q, so the threshold is converted the same way before comparing.
 */
#include "VoxwellCore/voices/GroupLabelResolver.h"

#include <algorithm>
#include <set>

namespace voxwell::core::GroupLabelResolver {

using platform::Uuid;

std::optional<LabelFit> fit(const GroupLabelAnchor& anchor, const SampleGrouping::Group& group,
                            const MemberVectors& memberVectors) {
    const std::size_t dimension = group.centroid.dimension();
    if (!sameText(anchor.channel, group.channel) || anchor.vectors.empty()) return std::nullopt;
    for (const auto& v : anchor.vectors) {
        // One anchor vector of another dimension rejects the whole anchor, whereas such a member
        // is merely skipped below.
        if (v.dimension() != dimension) return std::nullopt;
    }
    std::vector<VoiceVector> members;
    for (const auto& id : group.memberIDs) {
        const auto found = memberVectors.find(id);
        if (found != memberVectors.end() && found->second.dimension() == dimension) members.push_back(found->second);
    }
    const auto linkage = SampleGrouping::averageLinkage(anchor.vectors, members);
    if (!linkage) return std::nullopt;
    std::set<platform::Bytes> memberBytes;
    for (const auto& m : members) memberBytes.insert(m.packed());
    std::int64_t present = 0;
    // An anchor of three vectors of which two are still members gives 2.
    for (const auto& v : anchor.vectors) present += memberBytes.contains(v.packed()) ? 1 : 0;
    return LabelFit{present, SampleGrouping::q(*linkage)};
}

LabelPlacement resolve(std::span<const SampleGrouping::Group> groups, const MemberVectors& memberVectors,
                       std::span<const GroupLabelAnchor> labels, const SampleGroupPolicy& policy) {
    const std::int64_t threshold = SampleGrouping::q(static_cast<double>(policy.joinCosine));
    struct Candidate {
        const GroupLabelAnchor* anchor;
        const SampleGrouping::Group* group;
        LabelFit fit;
    };
    std::vector<Candidate> candidates;
    for (const auto& anchor : labels) {
        for (const auto& group : groups) {
            const auto f = fit(anchor, group, memberVectors);
            // A vector still present qualifies the pair however low its linkage.
            if (f && (f->present > 0 || f->linkage >= threshold)) candidates.push_back({&anchor, &group, *f});
        }
    }
    // The ids and group keys at the end settle full ties, so the order of the inputs does not
    // decide them.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.fit.present != b.fit.present) return a.fit.present > b.fit.present;
        if (a.fit.linkage != b.fit.linkage) return a.fit.linkage > b.fit.linkage;
        if (a.anchor->editedAtMillis != b.anchor->editedAtMillis) return a.anchor->editedAtMillis > b.anchor->editedAtMillis;
        if (a.anchor->id != b.anchor->id) return a.anchor->id < b.anchor->id;
        return a.group->key < b.group->key;
    });

    LabelPlacement placement;
    std::map<Uuid, Uuid> bestGroup;
    std::vector<Uuid> considered;
    std::set<Uuid> placedAnchors;
    for (const auto& c : candidates) {
        if (!bestGroup.emplace(c.anchor->id, c.group->key).second) continue;  // only its best candidate
        considered.push_back(c.anchor->id);
        // Fails when a better anchor already holds the group; the loser stays in considered and is
        // listed as a contender below, best first.
        if (placement.placed.emplace(c.group->key, c.anchor->id).second) placedAnchors.insert(c.anchor->id);
    }
    for (const auto& id : considered) {
        if (!placedAnchors.contains(id)) placement.contenders[bestGroup.at(id)].push_back(id);
    }
    for (const auto& anchor : labels) {
        if (!bestGroup.contains(anchor.id)) placement.unplaced.push_back(anchor.id);
    }
    std::stable_sort(placement.unplaced.begin(), placement.unplaced.end());
    return placement;
}

}  // namespace voxwell::core::GroupLabelResolver
