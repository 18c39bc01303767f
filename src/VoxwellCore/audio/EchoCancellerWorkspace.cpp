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
    for (auto& buffer : buffers) buffer.assign(static_cast<std::size_t>(size_), 0.0);
}

std::optional<Workspace> Workspace::create(std::int64_t size, std::int64_t block, std::int64_t lags,
                                           std::int64_t taps) {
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
        return std::nullopt;
    }
}

void Workspace::forwardOfBuffer0(std::size_t re, std::size_t im) {
    forward_.transform(buffers[0].data(), buffers[1].data(), buffers[re].data(), buffers[im].data());
}

void Workspace::inverseToBuffers89(std::size_t re, std::size_t im) {
    inverse_.transform(buffers[re].data(), buffers[im].data(), buffers[8].data(), buffers[9].data());
}

void Workspace::correlate(bool withAuto) {
    const auto n = static_cast<std::size_t>(size);
    const auto b = static_cast<std::size_t>(block);
    auto load = [&](const std::vector<double>& signal) {
        std::copy(signal.begin(), signal.end(), buffers[0].begin());
        std::fill(buffers[0].begin() + static_cast<std::ptrdiff_t>(b), buffers[0].end(), 0.0);
    };
    load(x);
    forwardOfBuffer0(2, 3);  // X
    load(y);
    forwardOfBuffer0(4, 5);  // Y
    const auto& xr = buffers[2];
    const auto& xi = buffers[3];
    const auto& yr = buffers[4];
    const auto& yi = buffers[5];
    auto& zr = buffers[6];
    auto& zi = buffers[7];
    for (std::size_t k = 0; k < n; ++k) {  // conj(X)·Y
        zr[k] = xr[k] * yr[k] + xi[k] * yi[k];
        zi[k] = xr[k] * yi[k] - xi[k] * yr[k];
    }
    inverseToBuffers89(6, 7);
    const double scale = static_cast<double>(size);
    for (std::size_t k = 0; k < cross.size(); ++k) cross[k] = buffers[8][k] / scale;
    if (withAuto) {
        for (std::size_t k = 0; k < n; ++k) zr[k] = xr[k] * xr[k] + xi[k] * xi[k];
        inverseToBuffers89(6, 1);  // |X|², imaginary part zero
        for (std::size_t k = 0; k < autocorrelation.size(); ++k) autocorrelation[k] = buffers[8][k] / scale;
    }
}

void Workspace::predict(const float* reference, std::int64_t frames, std::int64_t start, std::int64_t first,
                        const std::vector<double>& filter) {
    const auto n = static_cast<std::size_t>(size);
    auto& input = buffers[0];
    std::fill(input.begin(), input.end(), 0.0);
    const std::int64_t f0 = start - first - (taps - 1);
    const std::int64_t count = block + taps - 1;
    const std::int64_t from = std::max<std::int64_t>(0, -f0);
    const std::int64_t to = std::min(count, frames - f0);
    for (std::int64_t j = from; j < to; ++j) input[static_cast<std::size_t>(j)] = reference[f0 + j];
    forwardOfBuffer0(2, 3);  // S
    std::fill(input.begin(), input.end(), 0.0);
    std::copy(filter.begin(), filter.begin() + std::min<std::ptrdiff_t>(taps, static_cast<std::ptrdiff_t>(filter.size())),
              input.begin());
    forwardOfBuffer0(4, 5);  // H
    auto& pr = buffers[6];
    auto& pi = buffers[7];
    for (std::size_t k = 0; k < n; ++k) {
        pr[k] = buffers[2][k] * buffers[4][k] - buffers[3][k] * buffers[5][k];
        pi[k] = buffers[2][k] * buffers[5][k] + buffers[3][k] * buffers[4][k];
    }
    inverseToBuffers89(6, 7);
    const double scale = static_cast<double>(size);
    for (std::size_t i = 0; i < estimate.size(); ++i) {
        estimate[i] = buffers[8][static_cast<std::size_t>(taps - 1) + i] / scale;
    }
}

}  // namespace voxwell::core::EchoCanceller
