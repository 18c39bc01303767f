/*
 * Picks the names of segments to delete by testing each one against the open name, the pinned
 * names and then its own times. Nothing on disk is touched.
 */
#include "VoxwellCore/audio/BufferRetention.h"

#include "VoxwellCore/audio/AlwaysOnBuffer.h"

#include <algorithm>

namespace voxwell::core {

std::vector<std::string> BufferRetention::deletions(std::vector<BufferSegment> segments, platform::Instant now,
                                                    std::optional<platform::Instant> keepFrom,
                                                    const std::optional<std::string>& open,
                                                    const std::set<std::string>& pinned) {
    const platform::Instant future = now.advanced(AlwaysOnBuffer::futureTolerance);
    const platform::Instant past = now.advanced(-AlwaysOnBuffer::window);
    std::sort(segments.begin(), segments.end());
    std::vector<std::string> names;
    for (const BufferSegment& segment : segments) {
        // The open and pinned tests come first, so these segments stay even with no frames or a
        // time outside the window.
        if (open && segment.name == *open) continue;
        if (pinned.contains(segment.name)) continue;
        const platform::Instant end = segment.end();
        // An empty segment goes whatever the keep mark says. Otherwise one ending after keepFrom
        // stays, and the rest go if they start beyond the future tolerance or end at or before the
        // window's edge. At 12:00 with a one-hour window, an end at 11:00:00 goes and one at
        // 11:00:01 stays.
        const bool remove = segment.frames < 1 || (!(keepFrom && end > *keepFrom) && (segment.start > future || end <= past));
        if (remove) names.push_back(segment.name);
    }
    return names;
}

}  // namespace voxwell::core
