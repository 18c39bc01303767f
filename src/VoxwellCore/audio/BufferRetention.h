// Which buffer segments have aged out of the one-hour window: never the open or a protected one,
// always an empty one, never one reaching past the keep mark. It only decides; the caller deletes.
// A pure function; any thread.
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "platform/Instant.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace voxwell::core::BufferRetention {

/// The names to delete, in segment order.
std::vector<std::string> deletions(std::vector<BufferSegment> segments, platform::Instant now,
                                   std::optional<platform::Instant> keepFrom, const std::optional<std::string>& open,
                                   const std::set<std::string>& pinned);

}  // namespace voxwell::core::BufferRetention
