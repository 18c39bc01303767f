// The lookup turn building makes once per call from the speaker segments: which segments can
// touch a span, how much of a span each speaker covers, which segments hold an instant.
// Immutable once built: any thread may query it; a SpeakerOverlapScratch belongs to one caller.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/SpeakerSegment.h"

namespace voxwell::core::TurnBuilder {

/// A speaker's position in SegmentIndex::speakers(): the natural order of the keys.
using SpeakerIndex = std::size_t;

/// A run of segment positions [first, last).
struct SegmentRun {
    std::size_t first = 0;
    std::size_t last = 0;
    bool empty() const { return first >= last; }
};

class SegmentIndex {
public:
    /// Keeps every segment, also one whose start is not below its end. Segments are ordered by
    /// start, then end, then speaker index; NaN times order after every number.
    explicit SegmentIndex(const std::vector<SpeakerSegment>& segments);

    /// The distinct keys in natural order; a key's position is its speaker index.
    const std::vector<std::string>& speakers() const { return speakers_; }
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }

    double start(std::size_t position) const { return starts_[position]; }
    double end(std::size_t position) const { return ends_[position]; }
    SpeakerIndex speaker(std::size_t position) const { return speakerOf_[position]; }
    /// The largest end at this position and before it.
    double runningMaxEnd(std::size_t position) const { return maxEnds_[position]; }

    /// Every segment that ends at or after a and starts at or before b lies in the run (which may
    /// hold others too: callers test each). Two binary searches.
    SegmentRun candidates(double a, double b) const;

    /// True when the segment at this position holds t: start <= t < end.
    bool contains(std::size_t position, double t) const {
        return starts_[position] <= t && t < ends_[position];
    }

    /// Calls f(position) for each segment holding t, in segment order.
    template <class F>
    void forEachContaining(double t, F&& f) const {
        const SegmentRun run = candidates(t, t);
        for (std::size_t p = run.first; p < run.last; ++p) {
            if (contains(p, t)) f(p);
        }
    }

private:
    std::vector<std::string> speakers_;
    std::vector<double> starts_;
    std::vector<double> ends_;
    std::vector<SpeakerIndex> speakerOf_;
    std::vector<double> maxEnds_;
};

/// Seconds of a span one speaker covers.
struct SpeakerOverlap {
    SpeakerIndex speaker = 0;
    double seconds = 0;
    friend bool operator==(const SpeakerOverlap&, const SpeakerOverlap&) = default;
};

/// The working lists of speakerOverlaps, kept by the caller for a whole turn-building call so that
/// no storage is obtained per word.
struct SpeakerOverlapScratch {
    struct Piece {
        SpeakerIndex speaker;
        double start;
        double end;
    };
    std::vector<Piece> pieces;
    std::vector<SpeakerOverlap> result;
};

/// How much of [a, b) each speaker covers, ascending by speaker index, a speaker's overlapping
/// segments counted once; only speakers with some coverage are listed. Empty unless a < b.
/// The result lives in scratch.result and is valid until the next call with that scratch.
const std::vector<SpeakerOverlap>& speakerOverlaps(const SegmentIndex& index, double a, double b,
                                                   SpeakerOverlapScratch& scratch);

}  // namespace voxwell::core::TurnBuilder
