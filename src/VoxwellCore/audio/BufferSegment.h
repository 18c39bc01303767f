// One segment file of the always-on buffer: its name, start, run, number and frame count. Ordered
// by start, run, number and name ("in order" everywhere in the buffer). A plain value; any thread.
#pragma once

#include "platform/Instant.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core {

struct BufferSegment {
    std::string name;
    /// Wall-clock time of the first frame, a whole number of milliseconds (as the name encodes it).
    platform::Instant start;
    std::string run;
    std::int64_t seq = 0;
    std::int64_t frames = 0;

    /// The record of a file from its name and size: nothing when the name is no segment name;
    /// frames = max(0, bytes - 44) / 2.
    static std::optional<BufferSegment> fromFile(std::string_view name, std::uint64_t fileSize);

    platform::Instant end() const { return start.advanced(seconds()); }
    double seconds() const { return static_cast<double>(frames) / 16000.0; }

    friend bool operator==(const BufferSegment&, const BufferSegment&) = default;
    /// Start, then run, then number, then name. A NaN start (only a hand-made record has one)
    /// sorts after every other, so the order stays strict and weak.
    friend bool operator<(const BufferSegment& a, const BufferSegment& b) {
        const double x = a.start.secondsSince1970, y = b.start.secondsSince1970;
        if (std::isnan(x) != std::isnan(y)) return std::isnan(y);
        if (x < y) return true;
        if (y < x) return false;
        if (a.run != b.run) return a.run < b.run;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.name < b.name;
    }
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::BufferSegment> {
    std::size_t operator()(const voxwell::core::BufferSegment& segment) const noexcept;
};
