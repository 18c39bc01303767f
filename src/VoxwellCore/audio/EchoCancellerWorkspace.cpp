/*
 * Computes correlations and filtered predictions by multiplying spectra instead of summing lag by
 * lag. Both computations take the same path: two real signals go into buffers 0 and 1, their joint
 * transform into 2 and 3, the product of the separated spectra into 6 and 7, and the inverse
 * transform into 8 and 9. Each call overwrites those buffers, so only the named result vectors
 * carry over to the next step. The caller fills x and y before correlating.
 */
#include "VoxwellCore/audio/EchoCancellerWorkspace.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace voxwell::core::EchoCanceller {

Workspace::Workspace(std::int64_t size_, std::int64_t block_, std::int64_t lags_, std::int64_t taps_,
                     platform::ComplexDFT forward, platform::ComplexDFT inverse)
    : size(size_),
      block(block_),
      lags(lags_),
      taps(taps_),
      x(static_cast<std::size_t>(block_)),
      y(static_cast<std::size_t>(block_)),
      cross(static_cast<std::size_t>(lags_)),
      autocorrelation(static_cast<std::size_t>(taps_)),
      estimate(static_cast<std::size_t>(block_)),
      single(static_cast<std::size_t>(block_)),
      forward_(std::move(forward)),
      inverse_(std::move(inverse)) {
    // The casts cannot wrap a negative number, because create has checked all four sizes before it
    // calls this constructor.
    for (auto& buffer : buffers) buffer.assign(static_cast<std::size_t>(size_), 0.0);
}

std::optional<Workspace> Workspace::create(std::int64_t size, std::int64_t block, std::int64_t lags,
                                           std::int64_t taps) {
    // A block, the lags and the taps must each fit in one transform, since they are copied into or
    // read out of buffers of that size.
    if (size < 1 || block < 1 || lags < 1 || taps < 1 || block > size || lags > size || taps > size) {
        return std::nullopt;
    }
    try {
        auto forward = platform::ComplexDFT::create(static_cast<std::size_t>(size), platform::ComplexDFT::Direction::forward);
        if (!forward) return std::nullopt;
        auto inverse = platform::ComplexDFT::create(static_cast<std::size_t>(size), platform::ComplexDFT::Direction::inverse);
        if (!inverse) return std::nullopt;
        return Workspace(size, block, lags, taps, std::move(*forward), std::move(*inverse));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        // A vector throws length_error rather than bad_alloc when the requested length exceeds
        // what it can ever hold.
        return std::nullopt;
    }
}

namespace {

/// The spectra A and B of two real signals a and b from W, the spectrum of a + i·b, at bin k:
/// A[k] = (W[k] + conj W[−k]) / 2 and B[k] = (W[k] − conj W[−k]) / 2i.
struct Pair {
    double ar, ai, br, bi;
};
inline Pair split(const std::vector<double>& wr, const std::vector<double>& wi, std::size_t k, std::size_t n) {
    // With n = 8, bin 3 pairs with bin 5, and bin 0 gives 8 & 7 = 0, so it pairs with itself
    // instead of reading past the end.
    const std::size_t j = (n - k) & (n - 1);  // −k modulo a power of two
    const double sr = wr[k] + wr[j];
    const double si = wi[k] - wi[j];
    const double dr = wr[k] - wr[j];
    const double di = wi[k] + wi[j];
    // Dividing dr + i·di by 2i gives (di − i·dr) / 2, hence the swapped parts and the minus sign.
    return {0.5 * sr, 0.5 * si, 0.5 * di, -0.5 * dr};
}

}  // namespace

// Both signals of a correlation or a convolution are real, so one complex DFT of the first plus i
// times the second carries both spectra, and one inverse DFT carries two real results (real and
// imaginary part): two DFTs where four would otherwise be needed.
void Workspace::correlate(bool withAuto) {
    const auto n = static_cast<std::size_t>(size);
    const auto b = static_cast<std::size_t>(block);
    auto& re = buffers[0];
    auto& im = buffers[1];
    std::copy(x.begin(), x.end(), re.begin());
    // The buffers still hold the previous call's input. The zeros also keep lags from wrapping
    // round: with block 4, 3 lags and size 8 the highest index reached is 3 + 2 = 5.
    std::fill(re.begin() + static_cast<std::ptrdiff_t>(b), re.end(), 0.0);
    std::copy(y.begin(), y.end(), im.begin());
    std::fill(im.begin() + static_cast<std::ptrdiff_t>(b), im.end(), 0.0);
    forward_.transform(re.data(), im.data(), buffers[2].data(), buffers[3].data());
    auto& zr = buffers[6];
    auto& zi = buffers[7];
    for (std::size_t k = 0; k < n; ++k) {
        const Pair s = split(buffers[2], buffers[3], k, n);  // X and Y
        zr[k] = s.ar * s.br + s.ai * s.bi;                   // conj(X)·Y
        zi[k] = s.ar * s.bi - s.ai * s.br;
        // Both products belong to real results, so multiplying the second by i puts the
        // autocorrelation in the imaginary output without disturbing the cross-correlation in the
        // real one.
        if (withAuto) zi[k] += s.ar * s.ar + s.ai * s.ai;    // + i·|X|²
    }
    inverse_.transform(zr.data(), zi.data(), buffers[8].data(), buffers[9].data());
    const double scale = static_cast<double>(size);
    for (std::size_t k = 0; k < cross.size(); ++k) cross[k] = buffers[8][k] / scale;
    if (withAuto) {
        for (std::size_t k = 0; k < autocorrelation.size(); ++k) autocorrelation[k] = buffers[9][k] / scale;
    }
}

void Workspace::predict(const float* reference, std::int64_t frames, std::int64_t start, std::int64_t first,
                        const std::vector<double>& filter) {
    const auto n = static_cast<std::size_t>(size);
    auto& re = buffers[0];
    auto& im = buffers[1];
    std::fill(re.begin(), re.end(), 0.0);
    std::fill(im.begin(), im.end(), 0.0);
    // The oldest sample needed is the one the last tap sees at i = 0. With start 100, first 2,
    // taps 4 and block 8, f0 is 95 and the 11 samples 95 to 105 are loaded; block + taps − 1 must
    // fit in size.
    const std::int64_t f0 = start - first - (taps - 1);
    const std::int64_t count = block + taps - 1;
    // When f0 is −5, the first five places stay zero and reading begins at reference[0]. A range
    // wholly outside the reference leaves the loop empty.
    const std::int64_t from = std::max<std::int64_t>(0, -f0);
    const std::int64_t to = std::min(count, frames - f0);
    for (std::int64_t j = from; j < to; ++j) re[static_cast<std::size_t>(j)] = reference[f0 + j];
    // A filter shorter than taps is padded by the zeros above, and a longer one is cut at taps.
    std::copy(filter.begin(), filter.begin() + std::min<std::ptrdiff_t>(taps, static_cast<std::ptrdiff_t>(filter.size())),
              im.begin());
    forward_.transform(re.data(), im.data(), buffers[2].data(), buffers[3].data());
    auto& pr = buffers[6];
    auto& pi = buffers[7];
    for (std::size_t k = 0; k < n; ++k) {
        const Pair s = split(buffers[2], buffers[3], k, n);  // S and H
        pr[k] = s.ar * s.br - s.ai * s.bi;
        pi[k] = s.ar * s.bi + s.ai * s.br;
    }
    inverse_.transform(pr.data(), pi.data(), buffers[8].data(), buffers[9].data());
    const double scale = static_cast<double>(size);
    for (std::size_t i = 0; i < estimate.size(); ++i) {
        // The first taps − 1 outputs lack older samples and take the wrapped tail of the circular
        // convolution, so they are skipped.
        estimate[i] = buffers[8][static_cast<std::size_t>(taps - 1) + i] / scale;
    }
}

}  // namespace voxwell::core::EchoCanceller
