// Whether a profile may learn a sample: the rule of each origin and the strong-match tests.
#include "VoxwellCore/voices/GroupScoring.h"
#include "VoxwellCore/voices/SampleCurator.h"

namespace voxwell::core::SampleCurator {

namespace {

// Written so that NaN seconds never pass.
bool longEnough(double seconds, double least) { return least <= seconds; }

// Null both when there is no decision and when the decision holds another alternative. The pointer
// looks into the caller's optional, so it is valid only while that lives.
const MatchDecision::AutoLabel* automaticLabel(const std::optional<MatchDecision>& decision) {
    return decision ? std::get_if<MatchDecision::AutoLabel>(&decision->value) : nullptr;
}

}  // namespace

// The required length depends on the origin: minLearnSeconds for confirmed and corrected samples,
// minSampleSeconds for the others that check it.
bool shouldAddSample(SampleOrigin origin, const std::optional<MatchDecision>& decision, double cleanSeconds,
                     const MatchPolicy& policy) {
    switch (origin) {
        case SampleOrigin::named:
        case SampleOrigin::addedFromRecording: return longEnough(cleanSeconds, policy.minSampleSeconds);
        case SampleOrigin::confirmed:
        case SampleOrigin::corrected: return longEnough(cleanSeconds, policy.minLearnSeconds);
        // No length is checked here, so even zero or NaN seconds pass.
        case SampleOrigin::merged: return true;
        case SampleOrigin::strongMatch: {
            const auto* label = automaticLabel(decision);
            return label && longEnough(cleanSeconds, policy.minSampleSeconds) &&
                   reaches(label->score, policy.strongMatchMin) && reaches(label->margin, policy.strongMatchMargin);
        }
    }
    return false;
}

// Takes only the margin from the label: the score tested is trustedScore, not label->score. A
// missing label, score or coherence refuses the sample.
bool shouldAddAutomaticSample(const std::optional<MatchDecision>& decision, std::optional<float> trustedScore,
                              std::optional<float> coherence, double cleanSeconds, const MatchPolicy& policy) {
    const auto* label = automaticLabel(decision);
    return label && reaches(label->margin, policy.strongMatchMargin) && trustedScore &&
           reaches(*trustedScore, policy.strongMatchMin) && coherence &&
           reaches(*coherence, policy.minAutoSampleCoherence) && longEnough(cleanSeconds, policy.minSampleSeconds);
}

bool shouldAddAutomaticSample(const std::optional<MatchDecision>& decision,
                              const std::optional<ProfileEvidence>& evidence, std::optional<float> coherence,
                              double cleanSeconds, const MatchPolicy& policy) {
    // Without evidence there is no score to test, so nothing is learnt.
    if (!evidence) return false;
    std::optional<float> score = evidence->trustedScore;
    // For a profile with groups, the automatic centroid must first pass the joining test; then
    // autoTrustedScore replaces trustedScore. If it is absent, the overload above refuses, with no
    // fallback to trustedScore.
    if (evidence->groupCount) {
        if (!evidence->autoCentroidCosine || !GroupScoring::joins(*evidence->autoCentroidCosine, policy)) return false;
        score = evidence->autoTrustedScore;
    }
    return shouldAddAutomaticSample(decision, score, coherence, cleanSeconds, policy);
}

}  // namespace voxwell::core::SampleCurator
