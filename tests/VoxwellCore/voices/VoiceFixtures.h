// Test helpers for voice vectors with exact bits: vectors from bit patterns, packed bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "VoxwellCore/voices/VoiceVector.h"

namespace voxwell::core::testing {

inline std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
inline float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline std::vector<float> fromBits(std::initializer_list<std::uint32_t> bits) {
    std::vector<float> values;
    for (auto b : bits) values.push_back(fromBits(b));
    return values;
}
inline std::vector<std::uint32_t> bitsOf(const VoiceVector& vector) {
    std::vector<std::uint32_t> bits;
    for (float v : vector.values()) bits.push_back(bitsOf(v));
    return bits;
}

/// The values as little-endian floats, as python3's struct.pack('<nf', ...) writes them.
inline platform::Bytes packFloats(const std::vector<float>& values) {
    platform::Bytes bytes;
    for (float v : values) {
        const auto b = bitsOf(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(b >> shift));
    }
    return bytes;
}

/// A validated vector (rescaled to unit length).
inline VoiceVector unit(const std::vector<float>& raw) { return VoiceVector::make(raw, std::nullopt).value(); }

/// A vector holding exactly these values (their length within 1e-4 of 1): unpacked keeps stored bits.
inline VoiceVector exact(const std::vector<float>& values) {
    auto vectors = VoiceVector::unpacked(packFloats(values), static_cast<std::int64_t>(values.size()));
    EXPECT_EQ(vectors.size(), 1u) << "not a unit vector";
    return vectors.at(0);
}

}  // namespace voxwell::core::testing

#include <cmath>
#include <string>

#include "VoxwellCore/base/DecodingError.h"
#include "platform/Uuid.h"

namespace voxwell::core::testing {

/// A unit vector of `dimension` values with `c` on `axis` and the rest of its length on
/// `restAxis`: its cosine with axisVector(axis) is exactly c, and with another such vector that
/// shares only `axis` exactly c × c' in float.
inline VoiceVector twoAxes(float c, std::size_t axis, std::size_t restAxis, std::size_t dimension) {
    std::vector<float> values(dimension, 0.0f);
    values[axis] = c;
    values[restAxis] = std::sqrt(1.0f - c * c);
    return exact(values);
}
/// twoAxes on the first axis.
inline VoiceVector onAxis(float c, std::size_t axis, std::size_t dimension = 8) { return twoAxes(c, 0, axis, dimension); }
inline VoiceVector axisVector(std::size_t axis, std::size_t dimension = 8) {
    std::vector<float> values(dimension, 0.0f);
    values[axis] = 1.0f;
    return exact(values);
}

/// "00000000-0000-0000-0000-0000000000NN" with NN the number in hex: ids in a known order.
inline platform::Uuid idNumber(unsigned number) {
    platform::Uuid id;
    id.bytes[15] = static_cast<std::uint8_t>(number);
    id.bytes[14] = static_cast<std::uint8_t>(number >> 8);
    return id;
}

/// Runs `read`, which must throw DecodingError of that kind at that path.
template <typename Read>
void expectDecodingError(Read read, DecodingError::Kind kind, const std::string& path) {
    try {
        read();
        ADD_FAILURE() << "read without an error";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.pathText(), path);
    }
}

}  // namespace voxwell::core::testing
