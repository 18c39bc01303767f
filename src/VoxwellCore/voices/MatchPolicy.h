// The thresholds and limits of voice matching and sample curation, and the slack with which every
// single-precision threshold is applied. A plain value: any thread; the default policy is built
// once, safely under concurrent first use.
#pragma once

#include <cstdint>

namespace voxwell::core {

struct MatchPolicy {
    float autoLabelMin = 0.55f;
    float autoLabelMargin = 0.10f;
    float askMin = 0.40f;
    double minIdentifySeconds = 3.0;
    double minSampleSeconds = 10.0;
    double minLearnSeconds = 5.0;
    float strongMatchMin = 0.70f;
    float strongMatchMargin = 0.20f;
    float minAutoSampleCoherence = 0.5f;
    std::int64_t maxSamplesPerProfile = 12;
    std::int64_t sampleCeilingPerChannel = 20;
    float duplicateCosine = 0.95f;
    std::int64_t scoringTopK = 2;
    std::int64_t maxNegativesPerProfile = 8;
    // The robust mean's dropBelow and minKeptFraction, for the app; nothing here reads them.
    float spanDropBelow = 0.35f;
    double spanMinKeptFraction = 0.5;
    // How the app gathers the cohort; nothing here reads them.
    std::int64_t cohortMaxRecordings = 100;
    std::int64_t cohortMaxVectors = 300;
    std::int64_t cohortStatsTopN = 20;
    std::int64_t cohortStatsMinCount = 30;
    bool groupScoring = true;
    float groupJoinCosine = 0.65f;

    /// The standard policy (`default` is a C++ keyword), a copy of the one built on first use.
    static MatchPolicy defaultPolicy();

    /// Field by field; floats by IEEE equality, so a NaN field makes a policy unequal to itself.
    friend bool operator==(const MatchPolicy&, const MatchPolicy&) = default;
};

/// Added to a single-precision threshold before a value is compared with it: the float nearest
/// to -1e-5.
inline constexpr float thresholdSlack = -1e-5f;

/// The least value that passes a single-precision threshold: threshold + slack, summed in float.
inline float thresholdLimit(float threshold) { return threshold + thresholdSlack; }

/// value >= threshold + slack. Not value - threshold >= slack, which differs in the last bit.
inline bool reaches(float value, float threshold) { return value >= thresholdLimit(threshold); }

}  // namespace voxwell::core
