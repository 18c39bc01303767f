// A speaker embedding scaled to unit length; the only way to make one is validation, so every
// vector holds finite values of Euclidean length 1. A plain value: any thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace voxwell::core {

class VoiceVector {
public:
    /// The values scaled to unit length, or nothing for an empty list, a length other than
    /// expectedDimension (absent accepts any), a non-finite value, or a length below 1e-6.
    static std::optional<VoiceVector> make(const std::vector<float>& raw,
                                           std::optional<std::int64_t> expectedDimension);

    const std::vector<float>& values() const { return values_; }
    std::size_t dimension() const { return values_.size(); }

    /// Same count and every value equal as floats (so +0 equals -0).
    friend bool operator==(const VoiceVector&, const VoiceVector&) = default;

private:
    explicit VoiceVector(std::vector<float> values) : values_(std::move(values)) {}
    std::vector<float> values_;
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::VoiceVector> {
    std::size_t operator()(const voxwell::core::VoiceVector& vector) const noexcept;
};
