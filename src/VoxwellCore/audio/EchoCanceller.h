// Removes the echo of the system audio (the reference) from a microphone signal held in memory:
// per overlapping block, the echo delay by cross-correlation, a least-squares filter by the
// Levinson recursion, and windowed overlap-add of the subtracted estimates. Pure functions: calls
// share nothing and may run on different threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "VoxwellCore/audio/EchoCancellerPolicy.h"
#include "VoxwellCore/audio/EchoCancellerReport.h"

namespace voxwell::core::EchoCanceller {

struct Output {
    std::vector<float> cleaned;  // as long as the microphone input
    EchoCancellerReport report;
};

/// Running totals of one or more runs, from which the report is made.
struct Tally {
    std::int64_t blocks = 0;
    std::int64_t activeBlocks = 0;
    std::int64_t ownBlocks = 0;
    std::int64_t borrowedBlocks = 0;
    std::vector<std::int64_t> delays;  // in samples, one per counted block that was cleaned
    double echoEnergy = 0;
    double micEnergy = 0;
    double cleanEnergy = 0;
    std::int64_t measured = 0;  // samples in the measured frames

    Tally& operator+=(const Tally& other);
    friend bool operator==(const Tally&, const Tally&) = default;
};

/// One analysis block.
struct Block {
    std::int64_t start = 0;
    bool active = false;
    std::int64_t peakLag = 0;
    bool pointsAtEcho = false;
    std::optional<std::int64_t> delay;
    std::optional<std::vector<double>> filter;  // taps coefficients
    std::int64_t first = 0;                      // lag at which the filter begins
};

struct ProcessResult {
    std::vector<float> cleaned;
    Tally tally;
};

/// The cleaned microphone and a report over the whole signal. Never fails: a signal that cannot be
/// analysed (too short, settings whose sample counts do not fit, no memory) comes back unchanged.
Output clean(const std::vector<float>& microphone, const std::vector<float>& reference, std::int64_t sampleRate,
             const EchoCancellerPolicy& policy);

/// The core of `clean`. Every block is analysed and every sample cleaned; only blocks and measuring
/// frames whose first sample lies in measureFrom ≤ p < measureTo (or all, with measureAll) enter
/// the tally, so that a file cleaned in overlapping pieces counts each block once.
ProcessResult process(const std::vector<float>& microphone, const std::vector<float>& reference,
                      std::int64_t sampleRate, const EchoCancellerPolicy& policy, std::int64_t measureFrom,
                      std::int64_t measureTo, bool measureAll);

EchoCancellerReport makeReport(const Tally& tally, std::int64_t sampleRate);

/// Solves Σ_j column[|k−j|]·x[j] = rhs[k] for the symmetric Toeplitz matrix of `column`; none when
/// the system is singular or badly conditioned.
std::optional<std::vector<double>> levinson(const std::vector<double>& column, const std::vector<double>& rhs);

}  // namespace voxwell::core::EchoCanceller
