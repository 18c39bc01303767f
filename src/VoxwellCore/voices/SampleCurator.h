// The one place that changes a profile's stored samples and negatives: whether a sample may be
// learnt, adding samples and negatives without duplicates, and evicting past the caps (by
// redundancy, or group by group with group scoring on). Pure functions of their arguments: any
// thread, any number of calls at once.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VoxwellCore/voices/CuratedNegative.h"
#include "VoxwellCore/voices/CuratedSample.h"
#include "VoxwellCore/voices/MatchDecision.h"
#include "VoxwellCore/voices/MatchPolicy.h"
#include "VoxwellCore/voices/NegativeInsertResult.h"
#include "VoxwellCore/voices/ProfileEvidence.h"
#include "VoxwellCore/voices/SampleGrouping.h"
#include "VoxwellCore/voices/SampleInsertResult.h"
#include "VoxwellCore/voices/SampleMergeResult.h"

namespace voxwell::core::SampleCurator {

// Learning rules

/// May a sample of this origin be learnt: its seconds against the origin's least, and for
/// strongMatch an automatic label of strong enough score and margin. merged always may.
bool shouldAddSample(SampleOrigin origin, const std::optional<MatchDecision>& decision, double cleanSeconds,
                     const MatchPolicy& policy);

/// Is the automatic label strong enough to learn a strongMatch sample: its margin, the caller's
/// trusted score (in place of the decision's score), the coherence and the seconds.
bool shouldAddAutomaticSample(const std::optional<MatchDecision>& decision, std::optional<float> trustedScore,
                              std::optional<float> coherence, double cleanSeconds, const MatchPolicy& policy);

/// The same with the trusted score of the matcher's evidence: the winning group's, when group
/// scoring ran and the group's centroid joins the speaker, else the profile's.
bool shouldAddAutomaticSample(const std::optional<MatchDecision>& decision,
                              const std::optional<ProfileEvidence>& evidence, std::optional<float> coherence,
                              double cleanSeconds, const MatchPolicy& policy);

// Insertion

/// Adds the sample unless it repeats a kept one, then evicts past the cap; the new sample and the
/// naming sample are never evicted.
SampleInsertResult insert(const CuratedSample& sample, std::span<const CuratedSample> existing,
                          const MatchPolicy& policy);

/// Adds the incoming samples (oldest first) unless they repeat, then evicts past the cap.
SampleMergeResult insertMany(std::span<const CuratedSample> incoming, std::span<const CuratedSample> existing,
                             const MatchPolicy& policy);

/// Adds the negative unless it repeats a kept one (same source speaker, or a like vector), then
/// evicts the oldest past the cap, never the new one.
NegativeInsertResult insertNegative(const CuratedNegative& negative, std::span<const CuratedNegative> existing,
                                    const MatchPolicy& policy);

// The steps of insertion and of group-aware eviction (SampleCuratorEviction.cpp), which share
// them; the tests call them too.

/// 0 automatic, 1 short, 2 trusted under this policy: lower classes go first.
std::int64_t cls(const CuratedSample& sample, const MatchPolicy& policy);
/// The earliest-added sample of origin named, of equal times the smaller id.
std::optional<platform::Uuid> oldestNamedID(std::span<const CuratedSample> samples);
/// The mean cosine of the sample to the list's other samples (0 for another dimension), summed
/// ascending in float; 0 with no others.
float redundancy(const CuratedSample& sample, std::span<const CuratedSample> list);
/// The most redundant candidate; within 1e-5 the older, then the smaller id. Null for no candidates.
const CuratedSample* redundantVictim(std::span<const CuratedSample> candidates, std::span<const CuratedSample> list);
SampleMergeResult mergeResult(std::span<const CuratedSample> sortedIncoming, std::vector<CuratedSample> keep,
                              std::span<const platform::Uuid> evicted, const std::set<platform::Uuid>& existingIDs);

// Group-aware eviction

/// The groups of the samples, one dimension at a time in ascending order, all on one channel.
std::vector<SampleGrouping::Group> groupsOf(std::span<const CuratedSample> samples, const MatchPolicy& policy);
/// Per group, its most typical trusted member, else its most typical short one.
std::set<platform::Uuid> representatives(std::span<const SampleGrouping::Group> groups,
                                         std::span<const CuratedSample> samples, const MatchPolicy& policy);

struct Eviction {
    std::vector<CuratedSample> keep;
    std::vector<platform::Uuid> evicted;
};
/// Down to the cap without touching the shielded, thinning the largest groups first; then down to
/// the ceiling without touching the protected, starting with the groups nearest another group.
Eviction evictGrouped(std::vector<CuratedSample> all, std::span<const SampleGrouping::Group> groups,
                      const std::set<platform::Uuid>& shielded, const std::set<platform::Uuid>& protectedIDs,
                      const MatchPolicy& policy);

}  // namespace voxwell::core::SampleCurator
