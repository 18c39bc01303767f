/*
 * Turns a voice vector and a saved profile into numbers that can be compared with limits. Cosines
 * to the profile's samples are split into trusted and other ones in sampleScores and reduced by
 * pairScore; evidence then adds the profile's negatives and, where it applies, the group result.
 * conflictingNegatives and profileCohort reuse the same sample score, so their limits mean the
 * same as in evidence. The rival functions work on tables that the caller has filled beforehand.
 * No state is kept between calls.
 */
#include "VoxwellCore/voices/VoiceMatcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VoxwellCore/voices/GroupScoring.h"
#include "VoxwellCore/voices/SortedMean.h"

namespace voxwell::core::VoiceMatcher {

namespace {

// The best `count` values of `values` (all when there are fewer), in descending order.
void keepBest(std::vector<float>& values, std::uint64_t count) {
    // The minimum is taken before the cast, so a huge count cannot overflow: a count of 10 for 3
    // values keeps 3, and a count of 0 empties the list.
    const auto kept = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(count, values.size()));
    // Only the first `kept` places are put in order; the tail is left in no useful order and is
    // cut off next.
    std::partial_sort(values.begin(), values.begin() + kept, values.end(), scoreDescending);
    values.resize(static_cast<std::size_t>(kept));
}

// The test comes before the cast because a negative topK turned unsigned would be enormous and
// would keep every value.
std::uint64_t atLeastOne(std::int64_t topK) { return topK >= 1 ? static_cast<std::uint64_t>(topK) : 1; }

}  // namespace

// The best trusted score always holds a place, even when others beat it. With trusted {0.5},
// untrusted {0.9, 0.8} and topK 2, the chosen values are 0.5 and 0.9, giving 0.7 and not 0.85.
std::optional<float> pairScore(std::span<const float> trusted, std::span<const float> untrusted, std::int64_t topK) {
    const std::uint64_t places = topK >= 2 ? static_cast<std::uint64_t>(topK) : 1;
    std::vector<float> chosen;
    if (!trusted.empty()) {
        // Under a descending order the minimum element is the greatest score, the first one if
        // several are equal.
        const auto anchor = std::min_element(trusted.begin(), trusted.end(), scoreDescending);
        std::vector<float> rest;
        rest.reserve(trusted.size() - 1 + untrusted.size());
        // The anchor is left out by position, not by value, so a second trusted score equal to it
        // still competes for a place.
        rest.insert(rest.end(), trusted.begin(), anchor);
        rest.insert(rest.end(), anchor + 1, trusted.end());
        rest.insert(rest.end(), untrusted.begin(), untrusted.end());
        // `places` is at least 1, so the subtraction cannot wrap; at 1 the list is emptied and the
        // anchor stands alone.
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

std::optional<SampleScores> sampleScores(const VoiceVector& vector, const ProfileCandidate& profile,
                                         std::int64_t topK, const ChannelFilter& channel) {
    std::vector<float> trusted;
    std::vector<float> other;
    std::int64_t otherChannelTrusted = 0;
    const auto& samples = profile.samples();
    for (std::size_t k = 0; k < samples.size(); ++k) {
        // VoiceVector::cosine runs over the shorter length without complaint, so vectors of
        // unequal dimension must be skipped here or they would yield a meaningless score.
        if (samples[k].dimension() != vector.dimension()) continue;
        const float cosine = VoiceVector::cosine(vector, samples[k]);
        // trusted() and channels() are read at the sample's own index, so both must run parallel
        // to samples().
        const bool isTrusted = profile.trusted()[k];
        if (isTrusted && channel.matches(profile.channels()[k])) {
            trusted.push_back(cosine);
        } else {
            other.push_back(cosine);
            // These samples are counted in `other` as well. Two trusted on the channel, one
            // trusted elsewhere and three untrusted give trustedCount 2, untrustedCount 4 and
            // otherChannelTrustedCount 1.
            if (isTrusted) ++otherChannelTrusted;
        }
    }
    const auto score = pairScore(trusted, other, topK);
    if (!score) return std::nullopt;
    SampleScores scores;
    scores.score = *score;
    scores.trustedCount = static_cast<std::int64_t>(trusted.size());
    scores.untrustedCount = static_cast<std::int64_t>(other.size());
    scores.otherChannelTrustedCount = otherChannelTrusted;
    if (!trusted.empty()) {
        // This shortens `trusted`, so it has to come after pairScore and after the count was
        // taken.
        keepBest(trusted, atLeastOne(topK));
        scores.trustedTop = trusted.front();
        scores.trustedScore = sortedMean(trusted);
    }
    return scores;
}

std::optional<ProfileEvidence> evidence(const VoiceVector& vector, const ProfileCandidate& profile,
                                        const std::optional<std::string>& probeChannel, const MatchPolicy& policy,
                                        const std::optional<std::vector<SampleGrouping::Group>>& groups) {
    const auto scores = sampleScores(vector, profile, policy.scoringTopK, ChannelFilter::probe(probeChannel));
    if (!scores) return std::nullopt;
    ProfileEvidence e;
    e.profileID = profile.id();
    e.score = scores->score;
    e.trustedTop = scores->trustedTop;
    e.trustedScore = scores->trustedScore;
    e.trustedCount = scores->trustedCount;
    e.untrustedCount = scores->untrustedCount;
    // A profile whose trusted samples all lie on another channel is ask-only too, since
    // trustedCount covers the probe's channel alone.
    e.askOnly = scores->trustedCount == 0;
    for (const auto& negative : profile.negatives()) {
        if (negative.dimension() != vector.dimension()) continue;
        const float cosine = VoiceVector::cosine(vector, negative);
        if (!e.negativeMax || cosine > *e.negativeMax) e.negativeMax = cosine;
    }
    // A negative as close as the profile itself already blocks: the tie goes to the negative.
    // Without comparable negatives the profile is never blocked.
    e.blocked = e.negativeMax && reaches(*e.negativeMax, e.score);
    e.otherChannelTrustedCount = scores->otherChannelTrustedCount;
    if (GroupScoring::applies(profile, policy)) {
        if (const auto result = GroupScoring::score(vector, profile, probeChannel, groups, policy)) {
            // groupCount is set even when no group wins. The run takes its presence as the sign
            // that groups were scored, and an absent autoScore then rules out an automatic label.
            e.groupCount = static_cast<std::int64_t>(result->groups.size());
            e.groupBestScore = result->best;
            e.singletonBorrowShadow = result->singletonBorrowShadow;
            if (const auto& winner = result->winner) {
                e.autoScore = winner->score;
                e.groupSize = winner->size;
                e.groupTrustedCount = winner->trustedCount;
                e.autoTrustedScore = winner->trustedScore ? winner->trustedScore : e.trustedScore;
                e.autoCentroidCosine = winner->centroidCosine;
            }
        }
    }
    return e;
}

float score(const VoiceVector& vector, const ProfileCandidate& profile, std::int64_t topK) {
    std::vector<float> cosines;
    for (const auto& sample : profile.samples()) {
        if (sample.dimension() == vector.dimension()) cosines.push_back(VoiceVector::cosine(vector, sample));
    }
    // -1 is also the lowest value a cosine can take, so the result alone does not tell "nothing to
    // compare" from "exactly opposite".
    if (cosines.empty()) return -1;
    keepBest(cosines, atLeastOne(topK));
    float sum = 0;
    for (float c : cosines) sum += c;
    return sum / static_cast<float>(cosines.size());
}

std::vector<platform::Uuid> conflictingNegatives(const VoiceVector& vector, const ProfileCandidate& profile,
                                                 std::span<const std::pair<platform::Uuid, VoiceVector>> negatives,
                                                 const std::optional<std::string>& probeChannel,
                                                 const MatchPolicy& policy) {
    const auto scores = sampleScores(vector, profile, policy.scoringTopK, ChannelFilter::probe(probeChannel));
    if (!scores) return {};
    std::vector<platform::Uuid> ids;
    for (const auto& [id, negative] : negatives) {
        // The same test that sets `blocked` in evidence, applied to each negative instead of the
        // closest one. The dimension is checked first, before a cosine is formed.
        if (negative.dimension() == vector.dimension() && reaches(VoiceVector::cosine(negative, vector), scores->score)) {
            ids.push_back(id);
        }
    }
    return ids;
}

CohortStats cohortStats(const VoiceVector& vector, std::span<const VoiceVector> cohort, const MatchPolicy& policy) {
    std::vector<double> cosines;
    for (const auto& other : cohort) {
        if (other.dimension() == vector.dimension()) {
            cosines.push_back(static_cast<double>(VoiceVector::cosine(vector, other)));
        }
    }
    CohortStats stats;
    stats.cohortSize = static_cast<std::int64_t>(cosines.size());
    // The size is reported even when the cohort is too small for the statistics. The test for
    // empty guards the divisions below when cohortStatsMinCount is 0 or less.
    if (stats.cohortSize < policy.cohortStatsMinCount || policy.cohortStatsTopN < 1 || cosines.empty()) return stats;
    const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(policy.cohortStatsTopN), cosines.size());
    std::partial_sort(cosines.begin(), cosines.begin() + static_cast<std::ptrdiff_t>(n), cosines.end(),
                      std::greater<>());
    cosines.resize(n);
    double sum = 0;
    for (double c : cosines) sum += c;  // descending
    const double mean = sum / static_cast<double>(n);
    std::vector<double> squares;
    squares.reserve(n);
    for (double c : cosines) squares.push_back((c - mean) * (c - mean));
    // Adding the squares in ascending order makes the sum independent of the cohort's order. For
    // cosines 0.5, 0.3 and 0.1 with a top N of 2, the mean is 0.4, both squares are 0.01 and the
    // deviation is 0.1.
    std::sort(squares.begin(), squares.end());
    double sumOfSquares = 0;
    for (double s : squares) sumOfSquares += s;
    stats.cohortTopMean = static_cast<float>(mean);
    stats.cohortTopStd = static_cast<float>(std::sqrt(sumOfSquares / static_cast<double>(n)));
    return stats;
}

std::vector<std::size_t> profileCohort(const ProfileCandidate& profile, std::span<const VoiceVector> cohort,
                                       const MatchPolicy& policy) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < cohort.size(); ++i) {
        const auto scores = sampleScores(cohort[i], profile, policy.scoringTopK, ChannelFilter::any());
        // Voices that reach askMin against the profile are left out, so they cannot count as its
        // rivals later. The positions are valid only for this same cohort span.
        if (!scores || !reaches(scores->score, policy.askMin)) kept.push_back(i);
    }
    return kept;
}

namespace {

// `value` picks the column to compare, so both public variants share one rule. For a pairing whose
// speaker has other entries of 0.6 and 0.5 and a cohortMax of 0.65, the result is 0.65.
float rivalBy(const Triple& triple, const RivalTable& table, float RivalEntry::*value) {
    // Starting from 0 means a speaker with one pairing and no cohort has a lead equal to its full
    // score, and negative cosines never widen a lead.
    float result = 0;
    if (const auto entries = table.find(triple.probeKey); entries != table.end()) {
        for (const auto& entry : entries->second) {
            if (entry.profileID != triple.profile->id()) result = std::max(result, entry.*value);
        }
    }
    if (triple.evidence.cohortMax) result = std::max(result, *triple.evidence.cohortMax);
    return result;
}

}  // namespace

float rival(const Triple& triple, const RivalTable& table) { return rivalBy(triple, table, &RivalEntry::groupAware); }

float plainRival(const Triple& triple, const RivalTable& table) { return rivalBy(triple, table, &RivalEntry::plain); }

bool hadAskCandidate(std::span<const Triple> sortedTriples, std::string_view probeKey, const MatchPolicy& policy) {
    return std::any_of(sortedTriples.begin(), sortedTriples.end(), [&](const Triple& t) {
        return sameText(t.probeKey, probeKey) && !t.evidence.blocked && reaches(t.evidence.score, policy.askMin);
    });
}

}  // namespace voxwell::core::VoiceMatcher
