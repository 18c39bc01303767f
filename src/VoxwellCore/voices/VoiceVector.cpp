#include "VoxwellCore/voices/VoiceVector.h"

#include <cmath>
#include <functional>

namespace voxwell::core {

std::optional<VoiceVector> VoiceVector::make(const std::vector<float>& raw,
                                             std::optional<std::int64_t> expectedDimension) {
    if (expectedDimension && (*expectedDimension < 0 ||
                              raw.size() != static_cast<std::uint64_t>(*expectedDimension))) {
        return std::nullopt;
    }
    if (raw.empty()) return std::nullopt;
    float sumOfSquares = 0;
    for (float v : raw) {
        if (!std::isfinite(v)) return std::nullopt;
        const float square = v * v;
        sumOfSquares += square;
    }
    const float length = std::sqrt(sumOfSquares);
    // A length that overflowed single precision would scale every value to 0: refuse it, as the
    // result could never be a unit vector.
    if (!(length >= 1e-6f) || !std::isfinite(length)) return std::nullopt;
    std::vector<float> values;
    values.reserve(raw.size());
    for (float v : raw) values.push_back(v / length);
    return VoiceVector(std::move(values));
}

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::VoiceVector>::operator()(
    const voxwell::core::VoiceVector& vector) const noexcept {
    std::size_t seed = std::hash<std::size_t>{}(vector.values().size());
    for (float v : vector.values()) {
        const std::size_t h = std::hash<float>{}(v == 0 ? 0.0f : v);  // +0 and -0 alike
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
