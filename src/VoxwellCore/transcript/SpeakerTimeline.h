// Two time-to-speaker queries over a list of turns, for the timeline strip and for seeking.
// Pure functions: any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/Turn.h"

namespace voxwell::core::SpeakerTimeline {

/// The duration cut into n equal buckets; each entry is the effective speaker of the first turn
/// in list order holding the bucket's centre, or none. Empty when n <= 0 or duration is not > 0.
std::vector<std::optional<std::string>> buckets(const std::vector<Turn>& turns, double duration,
                                                std::int64_t n);

/// The first turn holding t; else the last-listed turn that starts at or before t (so a pause
/// maps to the turn before it); else none.
std::optional<std::size_t> turnIndex(const std::vector<Turn>& turns, double t);

}  // namespace voxwell::core::SpeakerTimeline
