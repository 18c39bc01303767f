/*
 * Walks the sorted segments once, trims from each what lies before the starting moment or was
 * already covered, and adds the rest to a running stretch. A long pause or a full frame count ends
 * the stretch and reports it. What is left at the end is reported only when the recorder's open
 * segment starts late enough to prove the pause.
 */
#include "VoxwellCore/audio/KeepGoingPolicy.h"

#include "VoxwellCore/audio/SpanPlanner.h"

#include <algorithm>

namespace voxwell::core {

namespace {

constexpr double pauseThatEnds = 3599.999999;   // an hour, with its slack
constexpr std::int64_t capFrames = 172'800'000;  // three hours of audio at 16 kHz

// An empty start means that no audio has been taken yet; frames counts audio, not elapsed time.
struct Stretch {
    std::optional<platform::Instant> start;
    std::int64_t frames = 0;
};

}  // namespace

std::vector<KeepGoingPolicy::Interval> KeepGoingPolicy::dueParts(std::vector<BufferSegment> segments,
                                                                 platform::Instant keepFrom,
                                                                 const std::optional<std::string>& open) {
    using SpanPlanner::ceilFrame;
    using SpanPlanner::floorFrame;
    using SpanPlanner::time;
    std::sort(segments.begin(), segments.end());
    std::optional<platform::Instant> openStart;
    if (open) {
        const auto found = std::find_if(segments.begin(), segments.end(), [&](const BufferSegment& s) { return s.name == *open; });
        if (found != segments.end()) openStart = found->start;
    }

    std::vector<Interval> result;
    Stretch stretch;
    std::optional<platform::Instant> latest;
    const auto reportUpToLatest = [&] {
        if (stretch.start && stretch.frames >= 1 && *latest > *stretch.start) result.push_back({*stretch.start, *latest});
    };
    for (const BufferSegment& segment : segments) {
        if (segment.frames < 1 || (open && segment.name == *open) || !(segment.end() > keepFrom)) continue;
        std::int64_t u = std::max<std::int64_t>(0, floorFrame(keepFrom, segment));
        // Overlap with earlier segments is skipped so that no moment is counted twice towards the
        // cap.
        if (latest && time(u, segment) < *latest) u = std::max(u, ceilFrame(*latest, segment));
        if (u >= segment.frames) continue;
        const std::int64_t n = segment.frames - u;
        const platform::Instant pieceStart = time(u, segment);
        if (latest && pieceStart.timeIntervalSince(*latest) >= pauseThatEnds) {
            reportUpToLatest();
            stretch = Stretch{};
        }
        if (!stretch.start) stretch.start = pieceStart;
        if (stretch.frames + n < capFrames) {
            stretch.frames += n;
        } else {
            // The cap counts audio frames: cut where the stretch reaches it, as often as it does.
            std::int64_t cut = u;
            std::int64_t counted = stretch.frames;
            do {
                // With 172,000,000 frames counted and 1,000,000 new ones, the cut falls 800,000
                // frames in and the other 200,000 begin the next stretch.
                cut += capFrames - counted;
                const platform::Instant cutTime = time(cut, segment);
                if (stretch.start && cutTime > *stretch.start) result.push_back({*stretch.start, cutTime});
                // A cut exactly at the segment's end leaves no start, so the next piece of audio
                // sets it.
                stretch.start = cut < segment.frames ? std::optional(cutTime) : std::nullopt;
                counted = 0;
            } while (segment.frames - cut >= capFrames);
            stretch.frames = cut < segment.frames ? segment.frames - cut : 0;
        }
        // A segment can end before an earlier one does, so the latest end must never move back.
        latest = latest ? std::max(*latest, segment.end()) : segment.end();
    }
    if (openStart && latest && openStart->timeIntervalSince(*latest) >= pauseThatEnds) reportUpToLatest();
    return result;
}

}  // namespace voxwell::core
