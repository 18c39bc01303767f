// Scores a profile as groups of like samples rather than one pool: the profile's samples of the
// probe's channel are grouped, each group is scored against the probe, and the best group with a
// trusted member wins. Pure functions of their arguments: any thread, any number of calls at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/voices/MatchPolicy.h"
#include "VoxwellCore/voices/ProfileCandidate.h"
#include "VoxwellCore/voices/SampleGroupPolicy.h"
#include "VoxwellCore/voices/SampleGrouping.h"
#include "VoxwellCore/voices/VoiceVector.h"

namespace voxwell::core::GroupScoring {

/// The score of one group against one probe.
struct GroupScore {
    platform::Uuid key;
    /// Member ids of the group, those the profile does not know included.
    std::int64_t size = 0;
    /// Members scored and trusted in the profile.
    std::int64_t trustedCount = 0;
    /// The anchored top-K score of the group's members.
    float score = 0;
    /// Mean of the best K trusted scores; only with two trusted scores or more.
    std::optional<float> trustedScore;
    float centroidCosine = 0;

    friend bool operator==(const GroupScore&, const GroupScore&) = default;
};

struct Result {
    /// One per scored group, in the order of the groups given.
    std::vector<GroupScore> groups;
    /// The best group with a trusted member, by quantised score, then key.
    std::optional<GroupScore> winner;
    /// The highest score of all groups, trusted or not.
    std::optional<float> best;
    std::optional<float> singletonBorrowShadow;

    /// The winner's score.
    std::optional<float> autoScore() const { return winner ? std::optional<float>(winner->score) : std::nullopt; }

    friend bool operator==(const Result&, const Result&) = default;
};

/// Group scoring is on in the policy and the profile carries sample ids.
bool applies(const ProfileCandidate& profile, const MatchPolicy& policy);

SampleGroupPolicy groupPolicy(const MatchPolicy& policy);

/// The groups of the profile's samples of that channel (absent matches only samples without one)
/// and dimension; nothing when the profile has no sample ids.
std::optional<std::vector<SampleGrouping::Group>> groups(const ProfileCandidate& profile,
                                                         const std::optional<std::string>& channel,
                                                         std::int64_t dimension, const MatchPolicy& policy);

/// The groups' scores against the probe, with the winner, the best score and the singleton borrow
/// shadow. Given groups are used as they stand (the channel is then not read); groups of another
/// dimension than the probe, and members of another dimension, are left out. Nothing when the
/// profile has no sample ids. Does not look at the policy's groupScoring.
std::optional<Result> score(const VoiceVector& probe, const ProfileCandidate& profile,
                            const std::optional<std::string>& channel,
                            const std::optional<std::vector<SampleGrouping::Group>>& groups,
                            const MatchPolicy& policy);

/// q(centroidCosine) >= q(groupJoinCosine), exactly: no slack.
bool joins(float centroidCosine, const MatchPolicy& policy);

}  // namespace voxwell::core::GroupScoring
