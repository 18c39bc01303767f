/*
 * Answers how long each speaker talks within a time range without scanning all segments. The
 * constructor numbers the speakers in natural key order and stores the segments by time in
 * parallel lists, with a running maximum of their ends. candidates uses two binary searches on
 * those lists to find a run that may touch the range. speakerOverlaps then clips that run to the
 * range and merges each speaker's pieces, so simultaneous segments of one speaker count once.
 */
#include "VoxwellCore/transcript/SegmentIndex.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "VoxwellCore/transcript/SpeakerKeyOrder.h"
#include "VoxwellCore/transcript/TimeOrder.h"
#include "platform/Unicode.h"

namespace voxwell::core::TurnBuilder {

SegmentIndex::SegmentIndex(const std::vector<SpeakerSegment>& segments) {
    // Keys are texts compared as canonically equivalent, so "é" composed and decomposed are one
    // speaker; the first spelling met names it. nfc runs once per distinct spelling.
    std::unordered_map<std::string_view, std::size_t> keyOfSpelling;  // spelling -> distinct key
    std::unordered_map<std::string, std::size_t> keyOfNFC;
    std::vector<std::size_t> keyOfSegment(segments.size());
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& spelling = segments[i].speakerKey;
        auto found = keyOfSpelling.find(spelling);
        if (found == keyOfSpelling.end()) {
            // keys.size() is the index the push below will fill. An existing entry is left alone,
            // so another spelling of the same key receives the number given to the first.
            auto [byNFC, isNew] = keyOfNFC.try_emplace(platform::nfc(spelling), keys.size());
            if (isNew) keys.push_back(spelling);
            found = keyOfSpelling.emplace(spelling, byNFC->second).first;
        }
        keyOfSegment[i] = found->second;
    }

    // Sorts key numbers, then inverts the result. If "beta" was met before "alpha", byOrder is {1,
    // 0}, and beta gets speaker number 1 and alpha 0. Comparing numbers then equals comparing
    // names.
    std::vector<std::size_t> byOrder(keys.size());
    std::iota(byOrder.begin(), byOrder.end(), std::size_t{0});
    std::sort(byOrder.begin(), byOrder.end(),
              [&](std::size_t x, std::size_t y) { return naturalLess(keys[x], keys[y]); });
    std::vector<SpeakerIndex> speakerOfKey(keys.size());
    speakers_.reserve(keys.size());
    for (std::size_t position = 0; position < byOrder.size(); ++position) {
        speakerOfKey[byOrder[position]] = position;
        speakers_.push_back(keys[byOrder[position]]);
    }

    std::vector<std::size_t> order(segments.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Orders by start, then end, then speaker. The pair is tested in both directions because only
    // a tie may fall through to the speaker.
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const TimeRange& rx = segments[x].range;
        const TimeRange& ry = segments[y].range;
        if (TimeOrder::lessPair(rx.start, rx.end, ry.start, ry.end)) return true;
        if (TimeOrder::lessPair(ry.start, ry.end, rx.start, rx.end)) return false;
        return speakerOfKey[keyOfSegment[x]] < speakerOfKey[keyOfSegment[y]];
    });

    starts_.reserve(order.size());
    ends_.reserve(order.size());
    speakerOf_.reserve(order.size());
    maxEnds_.reserve(order.size());
    // Ends are not sorted even though starts are, so a binary search needs their running maximum:
    // ends 10, 3, 12 are stored as 10, 10, 12.
    double maxEnd = -std::numeric_limits<double>::infinity();
    for (std::size_t i : order) {
        const TimeRange& range = segments[i].range;
        starts_.push_back(range.start);
        ends_.push_back(range.end);
        speakerOf_.push_back(speakerOfKey[keyOfSegment[i]]);
        if (range.end > maxEnd) maxEnd = range.end;  // a NaN end never raises it
        maxEnds_.push_back(maxEnd);
    }
}

// The run can hold segments that miss the range, so callers must still clip. With segments 0-10,
// 2-3 and 11-12 and the range 5 to 8, the run is the first two, although 2-3 ended earlier.
// Segments that merely touch a bound are included.
SegmentRun SegmentIndex::candidates(double a, double b) const {
    // Both predicates are monotone over their lists (NaN starts sort last and fail `<= b`), so
    // the binary searches are well defined for every input, NaN bounds included.
    const auto firstIt = std::partition_point(maxEnds_.begin(), maxEnds_.end(),
                                              [a](double maxEnd) { return !(maxEnd >= a); });
    const auto stopIt = std::partition_point(starts_.begin(), starts_.end(),
                                             [b](double start) { return start <= b; });
    const auto first = static_cast<std::size_t>(firstIt - maxEnds_.begin());
    const auto stop = static_cast<std::size_t>(stopIt - starts_.begin());
    // When a lies after b, or is NaN, stop can fall before first; raising it gives an empty run
    // instead of a reversed one.
    return SegmentRun{first, std::max(stop, first)};
}

// The returned reference is to scratch.result, so it holds only until the next call with the same
// scratch, and concurrent calls need one scratch each. Clearing the lists lets repeated calls
// reuse their memory.
const std::vector<SpeakerOverlap>& speakerOverlaps(const SegmentIndex& index, double a, double b,
                                                   SpeakerOverlapScratch& scratch) {
    auto& pieces = scratch.pieces;
    auto& result = scratch.result;
    pieces.clear();
    result.clear();
    // The negated test also turns away NaN bounds along with empty and reversed ranges.
    if (!(a < b)) return result;

    const SegmentRun run = index.candidates(a, b);
    for (std::size_t p = run.first; p < run.last; ++p) {
        const double start = index.start(p);
        const double end = index.end(p);
        const double pieceStart = a < start ? start : a;
        const double pieceEnd = b < end ? b : end;  // a NaN end gives NaN: no piece
        // Drops segments that only touch the range or ended before it, which candidates may have
        // let through.
        if (pieceStart < pieceEnd) pieces.push_back({index.speaker(p), pieceStart, pieceEnd});
    }
    // Grouping by speaker and ordering by start lets the single pass below merge pieces by looking
    // only at the current one.
    std::sort(pieces.begin(), pieces.end(), [](const auto& x, const auto& y) {
        if (x.speaker != y.speaker) return x.speaker < y.speaker;
        return TimeOrder::less(x.start, y.start);
    });

    std::size_t i = 0;
    while (i < pieces.size()) {
        const SpeakerIndex speaker = pieces[i].speaker;
        double covered = 0;
        double mergedStart = pieces[i].start;
        double mergedEnd = pieces[i].end;
        for (++i; i < pieces.size() && pieces[i].speaker == speaker; ++i) {
            // Touching pieces merge too. One speaker's pieces 1-4, 3-6 and 8-9 become 1-6 and 8-9,
            // so 6 seconds are covered rather than 7.
            if (pieces[i].start <= mergedEnd) {
                if (pieces[i].end > mergedEnd) mergedEnd = pieces[i].end;
            } else {
                covered += mergedEnd - mergedStart;
                mergedStart = pieces[i].start;
                mergedEnd = pieces[i].end;
            }
        }
        // The loop adds a stretch only when a gap follows it, so the speaker's last stretch is
        // added here. Results come out in speaker order, one per speaker with speech in the range.
        covered += mergedEnd - mergedStart;
        result.push_back({speaker, covered});
    }
    return result;
}

}  // namespace voxwell::core::TurnBuilder
