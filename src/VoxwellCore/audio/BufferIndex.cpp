/*
 * Sorts a folder's regular files into segments and strays by whether their names parse, then
 * repairs or removes them. Both repairAll and deleteUnknown start from a fresh scan, so each works
 * on the folder as it is at that call. No state is kept between calls. A file that cannot be
 * mended costs only itself, and the loop goes on to the next.
 */
#include "VoxwellCore/audio/BufferIndex.h"

#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/audio/WAVRepair.h"
#include "platform/Files.h"
#include "platform/Saturating.h"

#include <algorithm>
#include <exception>

namespace voxwell::core {

BufferIndex::Listing BufferIndex::scan(const std::filesystem::path& directory) {
    Listing listing;
    std::error_code error;
    const auto entries = platform::listDirectory(directory, error);
    if (error) return {};
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.kind != platform::FileKind::regular) continue;
        if (auto segment = BufferSegment::fromFile(entry.name, entry.size)) {
            listing.segments.push_back(std::move(*segment));
        } else {
            listing.strays.push_back(directory / entry.name);
        }
    }
    // Both lists are sorted here, so the result does not depend on the order in which the folder
    // lists its entries.
    std::sort(listing.segments.begin(), listing.segments.end());
    std::sort(listing.strays.begin(), listing.strays.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return listing;
}

std::vector<std::string> BufferIndex::repairAll(const std::filesystem::path& directory) {
    std::vector<std::string> removed;
    for (const BufferSegment& segment : scan(directory).segments) {
        const auto url = directory / segment.name;
        bool keep = false;
        try {
            // The repaired length in seconds becomes frames at 16000 a second, and at least 1600
            // must remain. 0.1 s gives 1600 and stays; 0.09 s gives 1440 and goes.
            keep = platform::saturatingRound(WAVRepair::repairHeader(url) * 16000.0) > minRepairFrames - 1;
        } catch (const std::exception&) {
            // Beyond repair counts as broken.
        }
        // After a throw keep is still false, so an unrepairable file takes the same path as one
        // that is too short.
        if (keep) continue;
        (void)platform::removeFile(url);
        removed.push_back(segment.name);
    }
    return removed;
}

std::vector<std::string> BufferIndex::deleteUnknown(const std::filesystem::path& directory, double olderThan,
                                                    platform::Instant now) {
    std::vector<std::string> removed;
    for (const auto& stray : scan(directory).strays) {
        std::error_code error;
        // Reads the status anew, because the entry may have vanished or changed kind since the
        // scan.
        const auto status = platform::fileStatus(stray, false, error);
        if (!status || status->kind != platform::FileKind::regular) continue;
        // The age must exceed the limit: with 3600, a file aged exactly 3600 s stays. Written as a
        // negated less-than, so an age that is not a number also keeps the file.
        if (!(olderThan < now.timeIntervalSince(status->modified))) continue;
        if (!platform::removeFile(stray)) removed.push_back(stray.filename().string());
    }
    return removed;
}

void BufferIndex::deleteSegments(const std::vector<std::string>& names, const std::filesystem::path& directory) {
    for (const std::string& name : names) {
        // The check runs for each name, so a stray's name in the list is skipped and the rest are
        // still handled.
        if (!SegmentName::parse(name)) continue;
        (void)platform::removeFile(directory / name);
    }
}

}  // namespace voxwell::core
