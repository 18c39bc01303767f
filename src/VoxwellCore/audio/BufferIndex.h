// The always-on buffer folder as its own index: listing it into segments and strays, mending or
// dropping segments after an unclean stop, and removing old strays. Entries are judged by lstat, so
// nothing is repaired or removed through a planted link. Stateless and synchronous; any thread, but
// `repairAll` only while the recorder is stopped (it rewrites and may delete every segment).
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "platform/Instant.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace voxwell::core::BufferIndex {

inline constexpr std::int64_t minRepairFrames = 1600;
inline constexpr double unknownMaxAge = 3600.0;

struct Listing {
    std::vector<BufferSegment> segments;       // in segment order
    std::vector<std::filesystem::path> strays;  // by file name
};

/// The folder's regular files as segments (by name and size) and strays; an unlistable folder
/// gives two empty lists.
Listing scan(const std::filesystem::path& directory);
/// Repairs every segment; removes those under 0.1 s or beyond repair. Answers the removed names.
std::vector<std::string> repairAll(const std::filesystem::path& directory);
/// Removes strays modified more than `olderThan` seconds before `now`; answers the names removed.
std::vector<std::string> deleteUnknown(const std::filesystem::path& directory, double olderThan, platform::Instant now);
/// Removes the named files that are segment names; anything else is left alone. Never fails.
void deleteSegments(const std::vector<std::string>& names, const std::filesystem::path& directory);

}  // namespace voxwell::core::BufferIndex
