#include "VoxwellCore/voices/VoiceVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

namespace {

// Every sum and product below is a plain float or double operation in the order written: the
// build forbids contraction into fused multiply-adds, and nothing is vectorised by hand, so the
// results are the same bits on every machine.

// Single-precision squares added in index order; the square root of that sum.
float euclideanLength(std::span<const float> values) {
    float sumOfSquares = 0;
    for (float v : values) {
        const float square = v * v;
        sumOfSquares += square;
    }
    return std::sqrt(sumOfSquares);
}

// The terms sorted ascending, then added left to right from 0, so the sum does not depend on the
// order the terms came in. Callers pass finite terms only (NaN has no place in a sort).
double ascendingSum(std::vector<double> terms) {
    std::sort(terms.begin(), terms.end());
    double sum = 0;
    for (double term : terms) sum += term;
    return sum;
}

float readFloat(const std::uint8_t* bytes) {
    const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    return std::bit_cast<float>(bits);
}

void appendFloat(platform::Bytes& out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    out.push_back(static_cast<std::uint8_t>(bits >> 24));
}

}  // namespace

std::optional<VoiceVector> VoiceVector::make(const std::vector<float>& raw,
                                             std::optional<std::int64_t> expectedDimension) {
    if (expectedDimension && (*expectedDimension < 0 ||
                              raw.size() != static_cast<std::uint64_t>(*expectedDimension))) {
        return std::nullopt;
    }
    if (raw.empty()) return std::nullopt;
    if (!std::all_of(raw.begin(), raw.end(), [](float v) { return std::isfinite(v); })) return std::nullopt;
    const float length = euclideanLength(raw);
    // A length that overflowed single precision would scale every value to 0: refuse it, as the
    // result could never be a unit vector.
    if (!(length >= 1e-6f) || !std::isfinite(length)) return std::nullopt;
    std::vector<float> values;
    values.reserve(raw.size());
    for (float v : raw) values.push_back(v / length);
    return VoiceVector(std::move(values));
}

std::optional<VoiceVector> VoiceVector::fromPacked(platform::ByteView packed,
                                                   std::optional<std::int64_t> expectedDimension) {
    if (packed.empty() || packed.size() % 4 != 0) return std::nullopt;
    std::vector<float> raw(packed.size() / 4);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = readFloat(packed.data() + 4 * i);
    return make(raw, expectedDimension);
}

float VoiceVector::cosine(const VoiceVector& a, const VoiceVector& b) noexcept {
    const std::size_t count = std::min(a.values_.size(), b.values_.size());
    const float* x = a.values_.data();
    const float* y = b.values_.data();
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float product = x[i] * y[i];
        sum += product;
    }
    // Written out rather than std::clamp, which passes NaN through: NaN fails the first test.
    if (!(sum >= -1.0f)) return -1.0f;
    if (sum > 1.0f) return 1.0f;
    return sum;
}

platform::Bytes VoiceVector::packed() const {
    platform::Bytes out;
    out.reserve(4 * values_.size());
    for (float v : values_) appendFloat(out, v);
    return out;
}

platform::Bytes VoiceVector::packed(std::span<const VoiceVector> vectors) {
    std::size_t total = 0;
    for (const auto& vector : vectors) total += vector.values_.size();
    platform::Bytes out;
    out.reserve(4 * total);
    for (const auto& vector : vectors) {
        for (float v : vector.values_) appendFloat(out, v);
    }
    return out;
}

std::vector<VoiceVector> VoiceVector::unpacked(platform::ByteView data, std::int64_t dimension) {
    // The dimension is compared with size / 4 before 4 × dimension is formed, which could overflow.
    if (dimension < 1 || data.empty() || static_cast<std::uint64_t>(dimension) > data.size() / 4) return {};
    const auto width = static_cast<std::size_t>(dimension);
    if (data.size() % (4 * width) != 0) return {};
    std::vector<VoiceVector> vectors;
    vectors.reserve(data.size() / (4 * width));
    for (std::size_t start = 0; start < data.size(); start += 4 * width) {
        std::vector<float> values(width);
        for (std::size_t i = 0; i < width; ++i) {
            values[i] = readFloat(data.data() + start + 4 * i);
            if (!std::isfinite(values[i])) return {};
        }
        const float length = euclideanLength(values);
        if (!(std::fabs(length - 1.0f) <= 1e-4f)) return {};  // an infinite length fails too
        vectors.push_back(VoiceVector(std::move(values)));
    }
    return vectors;
}

namespace {

// The weighted mean of the chosen items (all when `chosen` is null), as weightedMean forms it.
std::optional<VoiceVector> meanOf(std::span<const VoiceVector::WeightedItem> items,
                                  const std::vector<std::size_t>* chosen) {
    const std::size_t count = chosen ? chosen->size() : items.size();
    const auto item = [&](std::size_t k) -> const VoiceVector::WeightedItem& {
        return items[chosen ? (*chosen)[k] : k];
    };
    if (count == 0) return std::nullopt;
    const std::size_t dimension = item(0).first.dimension();
    std::vector<float> sums(dimension, 0.0f);
    for (std::size_t k = 0; k < count; ++k) {
        const auto& [vector, weight] = item(k);
        if (vector.dimension() != dimension) return std::nullopt;
        const float w = static_cast<float>(weight);
        const float* values = vector.values().data();
        for (std::size_t i = 0; i < dimension; ++i) {
            const float product = values[i] * w;
            sums[i] += product;
        }
    }
    return VoiceVector::make(sums, std::nullopt);
}

}  // namespace

std::optional<VoiceVector> VoiceVector::weightedMean(std::span<const WeightedItem> items) {
    return meanOf(items, nullptr);
}

std::optional<VoiceVector::RobustMean> VoiceVector::robustMean(std::span<const WeightedItem> items,
                                                               float dropBelow, double minKeptFraction) {
    if (items.empty()) return std::nullopt;
    const std::size_t dimension = items[0].first.dimension();
    for (const auto& item : items) {
        if (item.first.dimension() != dimension) return std::nullopt;
    }
    if (items.size() == 1) return RobustMean{items[0].first, 1.0f};
    // A non-finite weight would put NaN into the sorted sums below.
    for (const auto& item : items) {
        if (!std::isfinite(item.second)) return std::nullopt;
    }

    const auto cosineOf = [](const VoiceVector& a, const VoiceVector& b) {
        return static_cast<double>(VoiceVector::cosine(a, b));
    };
    std::vector<double> terms(items.size());
    std::size_t medoid = 0;
    double bestSupport = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < items.size(); ++j) {
            terms[j] = items[j].second * cosineOf(items[i].first, items[j].first);
        }
        const double support = ascendingSum(terms);
        if (support > bestSupport) {  // strictly greater: of equal supports the earliest wins
            bestSupport = support;
            medoid = i;
        }
    }

    const float limit = dropBelow + -1e-5f;
    std::vector<std::size_t> inliers;
    std::vector<double> allWeights;
    std::vector<double> inlierWeights;
    for (std::size_t j = 0; j < items.size(); ++j) {
        allWeights.push_back(items[j].second);
        if (VoiceVector::cosine(items[j].first, items[medoid].first) >= limit) {
            inliers.push_back(j);
            inlierWeights.push_back(items[j].second);
        }
    }
    const double keptWeight = ascendingSum(inlierWeights);
    const double leastKept = minKeptFraction * ascendingSum(allWeights) + -0.000000001;
    const bool keepAll = keptWeight < leastKept;

    const auto centroid = meanOf(items, keepAll ? nullptr : &inliers);
    if (!centroid) return std::nullopt;
    const std::size_t chosenCount = keepAll ? items.size() : inliers.size();
    const auto chosen = [&](std::size_t k) -> const WeightedItem& { return items[keepAll ? k : inliers[k]]; };
    std::vector<double> weights;
    std::vector<double> agreement;
    for (std::size_t k = 0; k < chosenCount; ++k) {
        weights.push_back(chosen(k).second);
        agreement.push_back(chosen(k).second * cosineOf(chosen(k).first, *centroid));
    }
    const double totalWeight = ascendingSum(weights);
    if (!(totalWeight > 0)) return std::nullopt;
    const auto coherence = static_cast<float>(ascendingSum(std::move(agreement)) / totalWeight);
    return RobustMean{*centroid, coherence};
}

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::VoiceVector>::operator()(
    const voxwell::core::VoiceVector& vector) const noexcept {
    std::size_t seed = std::hash<std::size_t>{}(vector.values().size());
    for (float v : vector.values()) {
        voxwell::core::hashCombine(seed, std::hash<float>{}(v == 0 ? 0.0f : v));  // +0 and -0 alike
    }
    return seed;
}
