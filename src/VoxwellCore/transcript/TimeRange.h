// A half-open span [start, end) of a recording, in seconds from its start.
// A plain value: any thread may use it.
#pragma once

#include <cstddef>
#include <functional>

namespace voxwell::core {

struct TimeRange {
    double start = 0;
    double end = 0;

    TimeRange() = default;
    /// Stores the smaller time as start, so a range made here never runs backwards.
    /// With a NaN argument there is no order: both are stored as given.
    TimeRange(double a, double b);

    /// A range exactly as stored, without reordering: what a decoded document holds.
    static TimeRange unordered(double start, double end);

    double duration() const { return end - start; }
    double midpoint() const { return (start + end) * 0.5; }
    bool contains(double t) const { return start <= t && t < end; }
    /// Length of the common part; never negative.
    double overlap(const TimeRange& other) const;

    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::TimeRange> {
    std::size_t operator()(const voxwell::core::TimeRange& range) const noexcept;
};
