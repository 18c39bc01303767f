/*
 * Scores a probe against a profile group by group instead of over all samples at once. The groups
 * function sorts out the samples of one channel and dimension and has them grouped; score takes
 * such groups, or makes them when none are given, and splits each group's cosines by trust before
 * scoring them. The winner then comes from groups with a trusted sample, while best covers every
 * scored group. Ids, channels, trust flags and times are read by sample index, so those lists must
 * stay parallel.
 */
#include "VoxwellCore/voices/GroupScoring.h"

#include <algorithm>
#include <unordered_map>

#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellCore/voices/SortedMean.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace voxwell::core::GroupScoring {

// The groupScoring switch is read here only: groups and score check just for the ids, so a caller
// has to ask this first.
bool applies(const ProfileCandidate& profile, const MatchPolicy& policy) {
    return policy.groupScoring && profile.sampleIDs().has_value();
}

SampleGroupPolicy groupPolicy(const MatchPolicy& policy) { return SampleGroupPolicy{policy.groupJoinCosine}; }

std::optional<std::vector<SampleGrouping::Group>> groups(const ProfileCandidate& profile,
                                                         const std::optional<std::string>& channel,
                                                         std::int64_t dimension, const MatchPolicy& policy) {
    if (!profile.sampleIDs()) return std::nullopt;
    const auto& ids = *profile.sampleIDs();
    const auto& times = profile.addedAtMillis();
    std::vector<SampleGrouping::Item> items;
    for (std::size_t i = 0; i < profile.samples().size(); ++i) {
        if (!sameOptionalText(profile.channels()[i], channel)) continue;
        if (static_cast<std::int64_t>(profile.samples()[i].dimension()) != dimension) continue;
        // Without stored times every item carries 0, so time cannot tell them apart.
        items.push_back({ids[i], profile.samples()[i], channel.value_or(""), times ? (*times)[i] : 0});
    }
    return SampleGrouping::group(items, dimension, groupPolicy(policy));
}

std::optional<Result> score(const VoiceVector& probe, const ProfileCandidate& profile,
                            const std::optional<std::string>& channel,
                            const std::optional<std::vector<SampleGrouping::Group>>& givenGroups,
                            const MatchPolicy& policy) {
    if (!profile.sampleIDs()) return std::nullopt;
    std::optional<std::vector<SampleGrouping::Group>> made;
    if (!givenGroups) {
        made = groups(profile, channel, static_cast<std::int64_t>(probe.dimension()), policy);
        if (!made) return std::nullopt;
    }
    const auto& scoredGroups = givenGroups ? *givenGroups : *made;

    const auto& ids = *profile.sampleIDs();
    std::unordered_map<platform::Uuid, std::size_t> indexOf;
    for (std::size_t i = 0; i < ids.size(); ++i) indexOf.emplace(ids[i], i);  // the first index stands
    // A scoringTopK below 1 counts as 1, which keeps the mean below from running over no values.
    const std::int64_t k = std::max<std::int64_t>(policy.scoringTopK, 1);
    const auto sameDimension = [&](const VoiceVector& v) { return v.dimension() == probe.dimension(); };

    Result result;
    std::vector<float> trusted;
    std::vector<float> other;
    for (const auto& group : scoredGroups) {
        // Groups made for another dimension (a caller's fault) cannot be compared with the probe.
        if (!sameDimension(group.centroid)) continue;
        trusted.clear();
        other.clear();
        for (const auto& member : group.memberIDs) {
            const auto found = indexOf.find(member);
            // Given groups may name a sample the profile does not hold; it adds no cosine but
            // still counts in the group's member count.
            if (found == indexOf.end()) continue;
            const auto& sample = profile.samples()[found->second];
            if (!sameDimension(sample)) continue;
            const float cosine = VoiceVector::cosine(probe, sample);
            (profile.trusted()[found->second] ? trusted : other).push_back(cosine);
        }
        const auto groupScore = VoiceMatcher::pairScore(trusted, other, k);
        if (!groupScore) continue;
        std::sort(trusted.begin(), trusted.end(), scoreDescending);
        std::optional<float> trustedScore;
        // With k = 3, five trusted cosines give the mean of the first three after sorting, and two
        // give the mean of both; a lone one leaves trustedScore empty.
        if (trusted.size() >= 2) {
            trustedScore = sortedMean(std::span(trusted).first(std::min<std::size_t>(trusted.size(), k)));
        }
        result.groups.push_back(GroupScore{group.key, static_cast<std::int64_t>(group.memberIDs.size()),
                                           static_cast<std::int64_t>(trusted.size()), *groupScore, trustedScore,
                                           VoiceVector::cosine(group.centroid, probe)});
        if (trusted.empty()) continue;
        float candidate = *groupScore;
        if (group.memberIDs.size() == 1) {
            // A lone trusted sample borrows the best of the profile's other samples, any channel.
            std::vector<float> borrowed;
            // Runs over the whole profile rather than the groups, which may cover one channel
            // only; the sample itself is left out by its id.
            for (std::size_t i = 0; i < profile.samples().size(); ++i) {
                if (sameDimension(profile.samples()[i]) && ids[i] != group.memberIDs[0]) {
                    borrowed.push_back(VoiceVector::cosine(probe, profile.samples()[i]));
                }
            }
            candidate = *VoiceMatcher::pairScore(trusted, borrowed, k);
        }
        // Keeps the highest candidate over the groups with a trusted sample. The borrowed score
        // goes nowhere else: the group's own entry, and so the winner, keeps the score without
        // borrowing.
        if (!result.singletonBorrowShadow || candidate >= *result.singletonBorrowShadow) {
            result.singletonBorrowShadow = candidate;
        }
    }

    for (const auto& entry : result.groups) {
        if (entry.trustedCount >= 1) {
            const auto& current = result.winner;
            const auto mine = SampleGrouping::q(entry.score);
            // Scores equal under q are a tie, which the smaller key wins whatever the group order.
            // Best compares the raw floats and includes untrusted groups, so it can exceed the
            // winner's score or exist without a winner.
            if (!current || mine > SampleGrouping::q(current->score) ||
                (mine == SampleGrouping::q(current->score) && entry.key < current->key)) {
                result.winner = entry;
            }
        }
        if (!result.best || entry.score > *result.best) result.best = entry.score;
    }
    return result;
}

bool joins(float centroidCosine, const MatchPolicy& policy) {
    // Both sides go through q, so a cosine that equals the limit in that form joins.
    return SampleGrouping::q(centroidCosine) >= SampleGrouping::q(policy.groupJoinCosine);
}

}  // namespace voxwell::core::GroupScoring
