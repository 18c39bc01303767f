// Matching the speakers of a recording against saved voice profiles. The scoring layer: a
// profile's evidence for a speaker, its plain score, the top-K mean every score is made of, the
// cohort of other voices and the rivals a lead is measured against. The run: every speaker gets a
// decision and a trace, profiles assigned greedily from the best pair down. Pure functions of their
// arguments: any thread, any number of runs at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VoxwellCore/voices/ChannelFilter.h"
#include "VoxwellCore/voices/MatchPolicy.h"
#include "VoxwellCore/voices/MatchRun.h"
#include "VoxwellCore/voices/ProfileCandidate.h"
#include "VoxwellCore/voices/ProfileEvidence.h"
#include "VoxwellCore/voices/SampleGrouping.h"
#include "VoxwellCore/voices/SpeakerProbe.h"
#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Unicode.h"

namespace voxwell::core::VoiceMatcher {

/// The mean of the best trusted score and the best topK - 1 of all the others (the other trusted
/// ones and the untrusted ones alike); without trusted scores, the mean of the best topK untrusted
/// ones. A topK below 2 counts as 1. Nothing when both lists are empty. NaN scores sort last.
std::optional<float> pairScore(std::span<const float> trusted, std::span<const float> untrusted, std::int64_t topK);

// Scores of one profile

struct SampleScores {
    /// The anchored top-K mean of the trusted and the other cosines.
    float score = 0;
    std::optional<float> trustedTop;
    /// Mean of the best max(K, 1) trusted cosines.
    std::optional<float> trustedScore;
    std::int64_t trustedCount = 0;
    /// Untrusted samples on any channel, and trusted samples on another channel.
    std::int64_t untrustedCount = 0;
    std::int64_t otherChannelTrustedCount = 0;

    friend bool operator==(const SampleScores&, const SampleScores&) = default;
};

/// Trusted samples on the filter's channel against all the others; nothing when no sample has the
/// vector's dimension.
std::optional<SampleScores> sampleScores(const VoiceVector& vector, const ProfileCandidate& profile,
                                         std::int64_t topK, const ChannelFilter& channel);

/// The profile's evidence for the vector heard on probeChannel, with group scoring when the policy
/// has it on and the profile carries sample ids (with the given groups, else its own); cohortMax
/// is left absent. Nothing when no sample has the vector's dimension.
std::optional<ProfileEvidence> evidence(const VoiceVector& vector, const ProfileCandidate& profile,
                                        const std::optional<std::string>& probeChannel, const MatchPolicy& policy,
                                        const std::optional<std::vector<SampleGrouping::Group>>& groups = std::nullopt);

/// The mean of the best max(topK, 1) cosines to the profile's samples, whatever their trust and
/// channel; -1 when no sample has the vector's dimension.
float score(const VoiceVector& vector, const ProfileCandidate& profile, std::int64_t topK);

/// The ids of the given negatives at least as close to the vector as the profile is (its score
/// with the slack): those that would block the profile. In the given order.
std::vector<platform::Uuid> conflictingNegatives(const VoiceVector& vector, const ProfileCandidate& profile,
                                                 std::span<const std::pair<platform::Uuid, VoiceVector>> negatives,
                                                 const std::optional<std::string>& probeChannel,
                                                 const MatchPolicy& policy);

// The cohort of other voices

struct CohortStats {
    /// Cohort vectors of the speaker's dimension.
    std::int64_t cohortSize = 0;
    /// Mean and population deviation of the best cohortStatsTopN cosines; only for a cohort of at
    /// least cohortStatsMinCount.
    std::optional<float> cohortTopMean;
    std::optional<float> cohortTopStd;

    friend bool operator==(const CohortStats&, const CohortStats&) = default;
};

CohortStats cohortStats(const VoiceVector& vector, std::span<const VoiceVector> cohort, const MatchPolicy& policy);

/// The positions of the cohort vectors that stay below askMin (with the slack) against the
/// profile, every sample counting as on-channel, or that it cannot be compared with.
std::vector<std::size_t> profileCohort(const ProfileCandidate& profile, std::span<const VoiceVector> cohort,
                                       const MatchPolicy& policy);

// The run

/// One pairing of a speaker with a candidate profile. `profile` points into the run's arguments.
struct Triple {
    std::string probeKey;
    const ProfileCandidate* profile;
    /// With cohortMax filled.
    ProfileEvidence evidence;
    /// The upper-case text of the profile's id.
    std::string profileKey;
};

/// What the rivals of a speaker's pairing are measured with: per other pairing of the speaker, its
/// profile, the greater of its score and best group score, and its plain score.
struct RivalEntry {
    platform::Uuid profileID;
    float groupAware;
    float plain;
};
using RivalTable = std::map<std::string, std::vector<RivalEntry>, platform::NFCLess>;

/// The greatest of 0, the group-aware values of the speaker's other pairings, and the pairing's
/// cohortMax.
float rival(const Triple& triple, const RivalTable& table);
/// The same with the plain values.
float plainRival(const Triple& triple, const RivalTable& table);

/// Some pairing of the speaker is not blocked and reaches askMin (with the slack).
bool hadAskCandidate(std::span<const Triple> sortedTriples, std::string_view probeKey, const MatchPolicy& policy);

/// The key of a run's group cache: one profile's groups for one channel and dimension.
struct GroupCacheKey {
    platform::Uuid profileID;
    std::optional<std::string> channel;
    std::int64_t dimension = 0;

    friend bool operator==(const GroupCacheKey& a, const GroupCacheKey& b) {
        return a.profileID == b.profileID && sameOptionalText(a.channel, b.channel) && a.dimension == b.dimension;
    }
};

/// Decides every distinct speaker key of the recording (later probes of a key are ignored): a
/// profile given automatically, one proposed, or unknown with a reason, each with its trace.
/// Profiles of another model key, needing resampling, without samples or repeating an earlier id
/// take no part.
MatchRun decideWithTrace(std::span<const SpeakerProbe> probes, std::span<const ProfileCandidate> profiles,
                         std::string_view modelKey, const MatchPolicy& policy, std::span<const VoiceVector> cohort);

/// The decisions of the same run.
std::map<std::string, MatchDecision, platform::NFCLess> decide(std::span<const SpeakerProbe> probes,
                                                               std::span<const ProfileCandidate> profiles,
                                                               std::string_view modelKey, const MatchPolicy& policy,
                                                               std::span<const VoiceVector> cohort);

}  // namespace voxwell::core::VoiceMatcher

template <>
struct std::hash<voxwell::core::VoiceMatcher::GroupCacheKey> {
    std::size_t operator()(const voxwell::core::VoiceMatcher::GroupCacheKey& key) const noexcept;
};
