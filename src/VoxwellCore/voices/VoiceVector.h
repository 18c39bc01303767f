// A speaker embedding: finite values of Euclidean length 1, compared by their cosine, stored as
// little-endian 32-bit floats. Made only by validation (rescaled to unit length) or by reading a
// packed list (kept bit for bit, length within 1e-4 of 1). A plain value: any thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/Bytes.h"

namespace voxwell::core {

class VoiceVector {
public:
    /// The values scaled to unit length, or nothing for an empty list, a length other than
    /// expectedDimension (absent accepts any), a non-finite value, or a length below 1e-6.
    static std::optional<VoiceVector> make(const std::vector<float>& raw,
                                           std::optional<std::int64_t> expectedDimension);
    /// One vector's byte form, validated (so rescaled once more) as `make` does; nothing for an
    /// empty buffer or one whose length is not a multiple of 4.
    static std::optional<VoiceVector> fromPacked(platform::ByteView packed,
                                                 std::optional<std::int64_t> expectedDimension);

    const std::vector<float>& values() const { return values_; }
    std::size_t dimension() const { return values_.size(); }

    /// The dot product clamped to [-1, 1] (NaN gives -1), summed in index order in single
    /// precision. Vectors of unequal dimension (a caller's fault) are compared over the shorter.
    static float cosine(const VoiceVector& a, const VoiceVector& b) noexcept;

    /// 4 bytes a value, little-endian, nothing around them.
    platform::Bytes packed() const;
    /// The byte forms one after another, in list order; any dimensions.
    static platform::Bytes packed(std::span<const VoiceVector> vectors);
    /// The vectors of a packed list of `dimension`-value vectors, stored values kept exactly; the
    /// empty list when anything about the data is wrong (a bad size, a non-finite value, a vector
    /// whose length differs from 1 by more than 1e-4), even after good vectors.
    static std::vector<VoiceVector> unpacked(platform::ByteView data, std::int64_t dimension);

    using WeightedItem = std::pair<VoiceVector, double>;
    /// The weighted sum normalised (never divided by the total weight); nothing for no items,
    /// mixed dimensions, or a sum too short to scale (all weights 0, opposite vectors).
    static std::optional<VoiceVector> weightedMean(std::span<const WeightedItem> items);

    struct RobustMean;
    /// The weighted mean of the items that agree with the medoid (cosine at least dropBelow with
    /// the slack), or of all items when those carry less than minKeptFraction of the weight, with
    /// the weighted mean cosine of the chosen items to it. One item gives itself, coherence 1.
    /// Nothing for no items, mixed dimensions, a non-finite weight, or no positive weight.
    static std::optional<RobustMean> robustMean(std::span<const WeightedItem> items, float dropBelow,
                                                double minKeptFraction);

    /// Same count and every value equal as floats (so +0 equals -0).
    friend bool operator==(const VoiceVector&, const VoiceVector&) = default;

private:
    explicit VoiceVector(std::vector<float> values) : values_(std::move(values)) {}
    std::vector<float> values_;
};

struct VoiceVector::RobustMean {
    VoiceVector vector;
    float coherence;
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::VoiceVector> {
    std::size_t operator()(const voxwell::core::VoiceVector& vector) const noexcept;
};
