// The file names of always-on buffer segments, "ao1_<ms>_<run>_<seq>.wav": made, parsed (only the
// canonical form, so no "/" or ".." ever reaches a path the buffer deletes) and the run identifiers.
// Pure functions; any thread.
#pragma once

#include "platform/Instant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core::SegmentName {

inline constexpr std::string_view prefix = "ao1_";
inline constexpr std::string_view fileExtension = "wav";

struct Parts {
    platform::Instant start;
    std::string run;
    std::int64_t seq = 0;

    friend bool operator==(const Parts&, const Parts&) = default;
};

/// The name of segment `seq` of `run` starting at `start`. The caller passes a run that `isRun`
/// accepts and seq >= 0; a start outside the millisecond range is clamped to it.
std::string make(platform::Instant start, std::string_view run, std::int64_t seq);
/// The parts of a name, only when `make` gives that name back exactly.
std::optional<Parts> parse(std::string_view name);
/// A fresh run identifier: 32 random bits as 8 lower-case hex digits.
std::string randomRun();
/// Exactly 8 bytes, each 0-9 or a-f.
bool isRun(std::string_view text);
/// The start's milliseconds since 1970, rounded half away from zero (NaN gives 0, the range's
/// ends beyond it).
std::int64_t milliseconds(platform::Instant date);
/// The instant moved onto its millisecond.
platform::Instant canonical(platform::Instant date);
/// The instant `milliseconds` names.
platform::Instant date(std::int64_t milliseconds);

}  // namespace voxwell::core::SegmentName
