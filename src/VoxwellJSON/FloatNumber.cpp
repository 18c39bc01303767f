#include "VoxwellJSON/FloatNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace voxwell::mcp {

JSONValue floatNumber(float value) noexcept {
    if (!std::isfinite(value)) return JSONValue::number(value);
    // The value carried is the double nearest to the float's shortest text, so the writer's own
    // shortest form for it is that same text, and reading it as a double and rounding gives the
    // float back.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double nearest = value;
    std::from_chars(text, written.ptr, nearest);
    return JSONValue::number(nearest);
}

std::optional<float> floatValue(const JSONValue& value) noexcept {
    const auto number = value.doubleValue();
    if (!number) return std::nullopt;
    // Only what rounds to a finite float: the largest float's own text lies a little above it, and
    // converting a double beyond the float range is undefined. 2^128 - 2^103 is the first double
    // that would round to infinity.
    constexpr double firstOverflowing = 0x1.ffffffp127;
    if (!(std::fabs(*number) < firstOverflowing)) return std::nullopt;
    // Rounding the double to float rounds twice, and for one float (7.038531e-26) that lands one
    // unit off. The double's shortest text is the float's text as written, so the float is read
    // from that text instead.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, *number);
    float result;
    if (std::from_chars(text, written.ptr, result).ec == std::errc{}) return result;
    return static_cast<float>(*number);  // beyond the float's range after all: underflow to 0
}

}  // namespace voxwell::mcp
