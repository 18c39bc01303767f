// Integer arithmetic and double-to-integer conversions with a defined result everywhere: amounts
// that come from outside (token counts, frame numbers, times) must never reach C++'s undefined
// overflow or out-of-range casts. Free functions, any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace voxwell::platform {

/// A double as int64, truncated toward zero: NaN gives 0, values beyond the range give its ends.
inline std::int64_t saturatingInt(double value) noexcept {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63, exact in a double
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

/// std::llround (halves away from zero) without its undefined result: NaN gives 0, values beyond
/// the range give its ends.
inline std::int64_t saturatingRound(double value) noexcept { return saturatingInt(std::round(value)); }

inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

inline std::int64_t saturatingSubtract(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

inline std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t product;
    if (__builtin_mul_overflow(a, b, &product)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

}  // namespace voxwell::platform
