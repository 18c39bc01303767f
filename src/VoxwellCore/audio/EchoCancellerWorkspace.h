// The DFT set-ups and scratch memory of one echo-cancelling run: cross- and autocorrelation of a
// block and the filtered reference, all through DFTs of one power-of-two size. Made once per run
// and owned by it; not shared between threads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ComplexDFT.h"

namespace voxwell::core::EchoCanceller {

class Workspace {
public:
    /// None when a DFT set-up or the scratch memory cannot be made.
    static std::optional<Workspace> create(std::int64_t size, std::int64_t block, std::int64_t lags,
                                           std::int64_t taps);

    /// From `x` (reference block) and `y` (microphone block): cross[k] = Σ x[n]·y[n+k], and with
    /// `withAuto` also autocorrelation[k] = Σ x[n]·x[n+k], both signals zero outside the block.
    void correlate(bool withAuto);

    /// estimate[i] = Σ_k filter[k]·reference[start + i − first − k], samples outside 0 … frames−1
    /// taken as 0.
    void predict(const float* reference, std::int64_t frames, std::int64_t start, std::int64_t first,
                 const std::vector<double>& filter);

    std::int64_t size;
    std::int64_t block;
    std::int64_t lags;
    std::int64_t taps;
    std::vector<double> x;                // the reference block
    std::vector<double> y;                // the microphone block
    std::vector<double> cross;            // lags values
    std::vector<double> autocorrelation;  // taps values
    std::vector<double> estimate;         // block values
    std::vector<float> single;            // the windowed estimate of a block
    // 0–1: the padded input (one real signal in each half), 2–9: transforms as real/imaginary halves.
    std::array<std::vector<double>, 10> buffers;

private:
    Workspace(std::int64_t size, std::int64_t block, std::int64_t lags, std::int64_t taps,
              platform::ComplexDFT forward, platform::ComplexDFT inverse);

    platform::ComplexDFT forward_;
    platform::ComplexDFT inverse_;
};

}  // namespace voxwell::core::EchoCanceller
