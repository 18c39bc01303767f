// The match run: eligibility, evidence per speaker and profile, the order of pairings, greedy
// assignment and the after-pass. Every table is local to the call, and nothing is produced by
// walking a hash table, so the result depends on the arguments alone.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellCore/voices/GroupScoring.h"
#include "VoxwellCore/voices/SortedMean.h"
#include "VoxwellCore/voices/VoiceMatcher.h"

namespace voxwell::core::VoiceMatcher {

namespace {

// Every table keyed by speaker uses the same comparison as the result maps, so a key found in one
// is matched the same way in the others.
template <typename Value>
using TextMap = std::map<std::string, Value, platform::NFCLess>;

bool hasSampleOfDimension(const ProfileCandidate& profile, std::size_t dimension) {
    return std::any_of(profile.samples().begin(), profile.samples().end(),
                       [&](const VoiceVector& sample) { return sample.dimension() == dimension; });
}

// Greatest score first, then the profile id's text (byte order of the ids).
bool evidenceOrder(const ProfileEvidence& a, const ProfileEvidence& b) {
    if (a.score != b.score) return scoreDescending(a.score, b.score);
    return a.profileID < b.profileID;
}

// One match run, used once: the constructor picks the profiles, run() gathers, sorts, indexes and
// assigns, and then moves the result out. The arguments are borrowed, and triples_ points at the
// profiles, so they must outlive the object.
class Run {
public:
    Run(std::span<const SpeakerProbe> probes, std::span<const ProfileCandidate> profiles, std::string_view modelKey,
        const MatchPolicy& policy, std::span<const VoiceVector> cohort)
        : probes_(probes), policy_(policy), cohort_(cohort),
          version_(policy.groupScoring ? MatchTrace::groupsVersion : MatchTrace::channelsVersion) {
        std::set<platform::Uuid> ids;
        for (const auto& profile : profiles) {
            // The id is inserted last, so a profile that fails an earlier test does not use up its
            // id, and a later usable profile with the same id can still take part.
            if (sameText(profile.modelKey(), modelKey) && !profile.needsResample() && !profile.samples().empty() &&
                ids.insert(profile.id()).second) {
                eligible_.push_back(&profile);
            }
        }
        profileCohorts_.reserve(eligible_.size());
        // Built here once because it depends on the profile and cohort alone, not on the speaker.
        // gather relies on index i meaning the same profile in both vectors.
        for (const auto* profile : eligible_) profileCohorts_.push_back(profileCohort(*profile, cohort_, policy_));
    }

    MatchRun run() {
        std::set<std::string, platform::NFCLess> seen;
        for (const auto& probe : probes_) {
            if (seen.insert(probe.key).second) gather(probe);
        }
        // Equal scores are settled by profile id and then by speaker key. Each speaker and profile
        // pair occurs once, so the order of the arguments does not decide who is served first.
        std::stable_sort(triples_.begin(), triples_.end(), [](const Triple& a, const Triple& b) {
            if (a.evidence.score != b.evidence.score) return scoreDescending(a.evidence.score, b.evidence.score);
            if (a.profile->id() != b.profile->id()) return a.profile->id() < b.profile->id();
            return platform::compareNFC(a.probeKey, b.probeKey) < 0;
        });
        for (std::size_t i = 0; i < triples_.size(); ++i) {
            const auto& t = triples_[i];
            // emplace leaves an existing entry alone, so each speaker keeps the position of its
            // first, and thus best, pairing. triples_ must not be reordered after this loop.
            top_.emplace(t.probeKey, i);
            const float groupAware = t.evidence.groupBestScore ? std::max(t.evidence.score, *t.evidence.groupBestScore)
                                                               : t.evidence.score;
            // The table must be complete before the first assign, because a pairing's rivals
            // include ones further down the list.
            rivals_[t.probeKey].push_back({t.profile->id(), groupAware, t.evidence.score});
        }
        for (const auto& probe : probes_) askOnly_.emplace(probe.key, probe.askOnly);  // the first stays
        for (const auto& triple : triples_) assign(triple);
        afterPass();
        // The result is a member, so it would be copied without the move.
        return std::move(result_);
    }

private:
    MatchTrace traceOf(const SpeakerProbe& probe, std::string reason) const {
        MatchTrace trace;
        trace.version = version_;
        trace.key = probe.key;
        trace.cleanSeconds = probe.cleanSeconds;
        trace.kind = TraceKind::unknown;
        trace.reason = std::move(reason);
        trace.autoLabelMin = policy_.autoLabelMin;
        trace.autoLabelMargin = policy_.autoLabelMargin;
        trace.askMin = policy_.askMin;
        trace.probeChannel = probe.channel;
        return trace;
    }

    void finish(const SpeakerProbe& probe, MatchTrace trace, std::optional<MatchDecision> decision) {
        // Without a decision only the trace is stored. The key then counts as undecided, which is
        // what lets assign and afterPass still decide it.
        if (decision) result_.decisions.insert_or_assign(probe.key, std::move(*decision));
        result_.traces.insert_or_assign(probe.key, std::move(trace));
    }

    // Step 4: a probe's early exits, or its evidence against every candidate.
    void gather(const SpeakerProbe& probe) {
        using Unknown = MatchDecision::Unknown;
        // The early exits add no triple, so the speaker has no entry in top_ and afterPass leaves
        // the reason given here as it is.
        if (!probe.vector) {
            finish(probe, traceOf(probe, "noVector"), Unknown{UnknownReason::NoVector{}});
            return;
        }
        const VoiceVector& vector = *probe.vector;
        MatchTrace trace = traceOf(probe, "lowScore");
        // Computed before the length test so that the trace of a speaker who is too short carries
        // the cohort figures too.
        const CohortStats stats = cohortStats(vector, cohort_, policy_);
        trace.cohortSize = stats.cohortSize;
        trace.cohortTopMean = stats.cohortTopMean;
        trace.cohortTopStd = stats.cohortTopStd;
        // Written so that a NaN cleanSeconds is too short.
        if (!(policy_.minIdentifySeconds <= probe.cleanSeconds)) {
            trace.reason = "tooShort";
            finish(probe, std::move(trace), Unknown{UnknownReason::TooShort{}});
            return;
        }
        std::vector<ProfileEvidence> evidences;
        for (std::size_t i = 0; i < eligible_.size(); ++i) {
            const ProfileCandidate& profile = *eligible_[i];
            // Tested before groupsFor is called, so no groups are built for a profile that the
            // speaker rejected or that has nothing to compare.
            if (probe.rejectedProfileIDs.contains(profile.id()) || !hasSampleOfDimension(profile, vector.dimension())) {
                continue;
            }
            auto e = evidence(vector, profile, probe.channel, policy_, groupsFor(profile, probe.channel, vector));
            if (!e) continue;
            for (std::size_t member : profileCohorts_[i]) {
                const VoiceVector& other = cohort_[member];
                if (other.dimension() != vector.dimension()) continue;
                const float cosine = VoiceVector::cosine(vector, other);
                // Only voices kept for this very profile count, so cohortMax can differ between
                // two pairings of one speaker. It stays absent when none has the right dimension.
                if (!e->cohortMax || cosine > *e->cohortMax) e->cohortMax = cosine;
            }
            const auto [best, isNew] = bestScore_.emplace(probe.key, e->score);
            // Blocked pairings count here as well, so the score reported for an unknown speaker
            // may come from a profile it could not be given.
            if (!isNew) best->second = std::max(best->second, e->score);
            // Copied before the next line moves the evidence away; the order of the two must stay.
            evidences.push_back(*e);
            triples_.push_back({probe.key, &profile, std::move(*e), profile.id().text()});
        }
        if (evidences.empty()) {
            trace.reason = "noEligibleProfiles";
            finish(probe, std::move(trace), Unknown{UnknownReason::NoEligibleProfiles{}});
            return;
        }
        std::stable_sort(evidences.begin(), evidences.end(), evidenceOrder);
        trace.profiles = std::move(evidences);
        finish(probe, std::move(trace), std::nullopt);  // provisional: no decision yet
    }

    // A profile's groups for one channel and dimension, built once per run.
    const std::optional<std::vector<SampleGrouping::Group>>& groupsFor(const ProfileCandidate& profile,
                                                                      const std::optional<std::string>& channel,
                                                                      const VoiceVector& vector) {
        // The function returns a reference, so the empty value needs storage that outlives the
        // call. It is const and can be shared by concurrent runs.
        static const std::optional<std::vector<SampleGrouping::Group>> none;
        if (!GroupScoring::applies(profile, policy_)) return none;
        const auto dimension = static_cast<std::int64_t>(vector.dimension());
        GroupCacheKey key{profile.id(), channel, dimension};
        auto found = groupCache_.find(key);
        if (found == groupCache_.end()) {
            auto groups = GroupScoring::groups(profile, channel, dimension, policy_);
            // A failed grouping is cached as an empty list, not as an absent one: absent groups
            // would make the scoring form its own, and the work would be repeated for each
            // speaker.
            found = groupCache_.emplace(std::move(key), groups ? std::move(groups) : std::vector<SampleGrouping::Group>{})
                        .first;
        }
        // References to elements of an unordered_map survive a rehash, so later insertions do not
        // disturb this one.
        return found->second;
    }

    // Step 7 for one pairing.
    void assign(const Triple& t) {
        const ProfileEvidence& e = t.evidence;
        const platform::Uuid& profileID = t.profile->id();
        // A skipped pairing leaves the speaker open for its next one. If A takes P1 at 0.9, B's
        // pairing with P1 at 0.8 is passed over and B may still be offered P2 at 0.6.
        if (result_.decisions.contains(t.probeKey) || taken_.contains(profileID) || e.blocked) return;
        const float score = e.score;
        const float rivalValue = rival(t, rivals_);
        // The top pairing is the speaker's best by score even if it was blocked or its profile
        // taken, so a second choice is never labelled automatically.
        const bool isTop = triples_[top_.at(t.probeKey)].profile->id() == profileID;
        const bool probeAskOnly = askOnly_.at(t.probeKey);
        const bool groupsRan = e.groupCount.has_value();
        // With groups scored, only the winning group's score counts, and without a winner there is
        // none. Otherwise the plain score decides.
        const std::optional<float> a = groupsRan ? e.autoScore : std::optional<float>(score);
        // With a minimum of 0.75 and a margin of 0.10, a score of 0.80 passes against a rival of
        // 0.65 but not against one of 0.74.
        const bool autoOK =
            a && reaches(*a, policy_.autoLabelMin) && reaches(*a - rivalValue, policy_.autoLabelMargin);
        // Needed because `blocked` compares with the plain score, which can be higher than the
        // group's. With a plain score of 0.80, a group score of 0.70 and a negative at 0.75, the
        // pairing is not blocked, yet the negative is nearer than the group.
        const bool negativeNear = groupsRan && a && e.negativeMax && reaches(*e.negativeMax, *a);
        MatchTrace& trace = result_.traces.at(t.probeKey);

        if (isTop && !probeAskOnly && !e.askOnly && t.profile->autoLabel() && autoOK && !negativeNear) {
            result_.decisions.insert_or_assign(t.probeKey, MatchDecision::AutoLabel{profileID, *a, *a - rivalValue});
            taken_.insert(profileID);
            settle(trace, TraceKind::automatic, profileID, "auto", *a, rivalValue);
            return;
        }
        // Later pairings of the speaker score no higher, so deciding now loses nothing. The
        // profile is not taken, and the trace is left for afterPass to settle.
        if (!reaches(score, policy_.askMin)) {
            result_.decisions.insert_or_assign(t.probeKey,
                                               MatchDecision::Unknown{UnknownReason::LowScore{bestScore_.at(t.probeKey)}});
            return;
        }
        result_.decisions.insert_or_assign(t.probeKey, MatchDecision::Ask{profileID, score});
        // A mere proposal claims the profile too, so no speaker further down can be given it.
        taken_.insert(profileID);
        // The first condition that holds names the reason, so the order below sets which one is
        // reported when several apply. This value remains when none does.
        const char* reason = "belowAuto";
        if (!isTop) {
            reason = "downgraded";
        } else if (probeAskOnly) {
            reason = "mixedSource";
        } else if (e.askOnly) {
            reason = e.otherChannelTrustedCount && *e.otherChannelTrustedCount >= 1 ? "otherChannel" : "askOnly";
        } else if (!t.profile->autoLabel()) {
            reason = "autoLabelOff";
        } else if (autoOK && negativeNear) {
            reason = "negativeNear";
        } else if (groupsRan && reaches(score, policy_.autoLabelMin) &&
                   reaches(score - plainRival(t, rivals_), policy_.autoLabelMargin)) {
            // The plain score alone would have met both limits; it was the group score that fell
            // short.
            reason = "groupScore";
        } else if (reaches(a.value_or(score), policy_.autoLabelMin)) {
            // autoOK is false by now, so a score that reaches the minimum must have lacked the
            // lead. Without a group score the plain one stands in, and its lead is known to be
            // short because the branch above did not match.
            reason = "margin";
        }
        settle(trace, TraceKind::ask, profileID, reason, score, rivalValue);
    }

    static void settle(MatchTrace& trace, TraceKind kind, std::optional<platform::Uuid> profileID, std::string reason,
                       float score, float runnerUp) {
        trace.kind = kind;
        trace.profileID = profileID;
        trace.reason = std::move(reason);
        trace.score = score;
        trace.runnerUp = runnerUp;
        // Negative when the rival is ahead: a downgraded pairing at 0.6 against 0.8 gives -0.2.
        trace.margin = score - runnerUp;
    }

    // Step 8: the speakers whose every pairing was skipped, and the final reasons of the unknown.
    void afterPass() {
        // bestScore_ holds just the speakers with at least one pairing; those that left gather
        // early already have their decision.
        for (const auto& [key, best] : bestScore_) {
            if (!result_.decisions.contains(key)) {
                result_.decisions.insert_or_assign(key, MatchDecision::Unknown{UnknownReason::LowScore{best}});
            }
        }
        for (auto& [key, trace] : result_.traces) {
            const auto top = top_.find(key);
            // Traces settled by assign have another kind, and speakers without pairings keep the
            // reason from gather.
            if (trace.kind != TraceKind::unknown || top == top_.end()) continue;
            const Triple& topTriple = triples_[top->second];
            // An unblocked pairing that reached askMin would have been proposed unless its profile
            // was gone, so for a speaker still unknown it means "taken". This is tested first
            // because the top pairing may be blocked while a lower one was lost to another
            // speaker.
            const char* reason = hadAskCandidate(triples_, key, policy_) ? "taken"
                                 : topTriple.evidence.blocked           ? "blocked"
                                                                        : "lowScore";
            settle(trace, TraceKind::unknown, std::nullopt, reason, bestScore_.at(key), rival(topTriple, rivals_));
        }
    }

    std::span<const SpeakerProbe> probes_;
    // Held by reference, like the spans beside it, so nothing here may be used once the caller's
    // arguments are gone.
    const MatchPolicy& policy_;
    std::span<const VoiceVector> cohort_;
    std::int64_t version_;
    std::vector<const ProfileCandidate*> eligible_;
    std::vector<std::vector<std::size_t>> profileCohorts_;  // parallel to eligible_
    std::unordered_map<GroupCacheKey, std::optional<std::vector<SampleGrouping::Group>>> groupCache_;
    TextMap<float> bestScore_;
    std::vector<Triple> triples_;
    TextMap<std::size_t> top_;  // position in the sorted triples
    RivalTable rivals_;
    TextMap<bool> askOnly_;
    std::set<platform::Uuid> taken_;
    MatchRun result_;
};

}  // namespace

MatchRun decideWithTrace(std::span<const SpeakerProbe> probes, std::span<const ProfileCandidate> profiles,
                         std::string_view modelKey, const MatchPolicy& policy, std::span<const VoiceVector> cohort) {
    return Run(probes, profiles, modelKey, policy, cohort).run();
}

std::map<std::string, MatchDecision, platform::NFCLess> decide(std::span<const SpeakerProbe> probes,
                                                               std::span<const ProfileCandidate> profiles,
                                                               std::string_view modelKey, const MatchPolicy& policy,
                                                               std::span<const VoiceVector> cohort) {
    // The full run is made and its traces are dropped, so a caller that needs both should call
    // decideWithTrace once.
    return decideWithTrace(probes, profiles, modelKey, policy, cohort).decisions;
}

}  // namespace voxwell::core::VoiceMatcher

// Must agree with the key's equality: channels that sameOptionalText treats as equal have to hash
// alike, or groupCache_ would miss entries it holds.
std::size_t std::hash<voxwell::core::VoiceMatcher::GroupCacheKey>::operator()(
    const voxwell::core::VoiceMatcher::GroupCacheKey& key) const noexcept {
    std::size_t seed = std::hash<voxwell::platform::Uuid>{}(key.profileID);
    if (key.channel) {
        // The marker 1 or 0 goes in before the text, so an absent channel and a present but empty
        // one feed different input to the hash.
        voxwell::core::hashCombine(seed, 1);
        voxwell::core::hashCombine(seed, voxwell::core::hashText(*key.channel));
    } else {
        voxwell::core::hashCombine(seed, 0);
    }
    voxwell::core::hashCombine(seed, std::hash<std::int64_t>{}(key.dimension));
    return seed;
}
