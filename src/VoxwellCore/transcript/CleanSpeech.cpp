/*
 * Finds where one speaker talks alone and picks audio ranges from that. Segments are merged into
 * disjoint ranges per side, the others' ranges are cut out of the speaker's own, and what remains
 * is trimmed and filtered; embedSpans then chooses among such spans by length. Listen clips take a
 * separate path from finished turns, using word times and overlap flags instead of segments. Both
 * selections choose by length but return their results in time order.
 */
#include "VoxwellCore/transcript/CleanSpeech.h"

#include <algorithm>
#include <numeric>

#include "VoxwellCore/transcript/Characters.h"
#include "VoxwellCore/transcript/TimeOrder.h"
#include "VoxwellCore/transcript/TurnBuilder.h"
#include "platform/Unicode.h"

namespace voxwell::core::CleanSpeech {

namespace {

constexpr double epsilon = AlignmentConfig::tolerance;

bool rangeLess(const TimeRange& x, const TimeRange& y) {
    return TimeOrder::lessPair(x.start, x.end, y.start, y.end);
}

// The union of the chosen segments' ranges as disjoint ranges in time order; empty and inverted
// ranges are dropped, touching ones joined.
template <class Choose>
std::vector<TimeRange> mergedRanges(const std::vector<SpeakerSegment>& segments, Choose choose) {
    std::vector<TimeRange> ranges;
    for (const SpeakerSegment& segment : segments) {
        // The strict comparison also drops a range with a NaN bound.
        if (choose(segment) && segment.range.start < segment.range.end) ranges.push_back(segment.range);
    }
    std::stable_sort(ranges.begin(), ranges.end(), rangeLess);
    std::vector<TimeRange> merged;
    for (const TimeRange& range : ranges) {
        // Sorted by start, a range can only meet the last merged one: 0-2, 1-3, 3-4 and 5-6 become
        // 0-4 and 5-6. The end is raised only when larger, so a range lying inside another does
        // not shorten it.
        if (!merged.empty() && range.start <= merged.back().end) {
            if (range.end > merged.back().end) merged.back().end = range.end;
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// Speaker keys are texts and compare as canonically equivalent ("é" composed or not is one speaker).
class SameSpeaker {
public:
    // Holds a view of the key, so the text passed in must outlive this object.
    explicit SameSpeaker(std::string_view key) : key_(key), composed_(platform::nfc(key)) {}
    bool operator()(std::string_view other) const {
        if (other == key_ || other == composed_) return true;
        // ASCII text is its own composed form and was already compared above, so only other texts
        // pay for normalising.
        const bool ascii = std::all_of(other.begin(), other.end(), [](char c) { return (c & 0x80) == 0; });
        return !ascii && platform::nfc(other) == composed_;
    }

private:
    std::string_view key_;
    std::string composed_;
};

std::string joined(const std::vector<TimedWord>& words, std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) text += ' ';
        text += words[i].text;
    }
    return text;
}

}  // namespace

std::vector<TimeRange> cleanSpans(std::string_view speakerKey, const std::vector<SpeakerSegment>& segments,
                                  const AlignmentConfig& config) {
    const SameSpeaker isOwn(speakerKey);
    const std::vector<TimeRange> own = mergedRanges(segments, [&](const SpeakerSegment& s) { return isOwn(s.speakerKey); });
    if (own.empty()) return {};
    const std::vector<TimeRange> others =
        mergedRanges(segments, [&](const SpeakerSegment& s) { return !isOwn(s.speakerKey); });

    std::vector<TimeRange> pieces;
    // Both lists are sorted and disjoint, so ranges that ended before this one can be skipped for
    // good. The inner loop uses its own index because one foreign range may reach into the next
    // own range as well.
    std::size_t cursor = 0;
    for (const TimeRange& range : own) {
        double a = range.start;
        const double b = range.end;
        while (cursor < others.size() && others[cursor].end <= a) ++cursor;
        // Own 0-10 with others at 2-4 and 6-7 gives the pieces 0-2, 4-6 and 7-10. If a foreign
        // range runs past b, a passes b too and no last piece is added.
        for (std::size_t k = cursor; k < others.size() && others[k].start < b; ++k) {
            if (a < others[k].start) pieces.push_back(TimeRange(a, others[k].start));
            if (others[k].end > a) a = others[k].end;
        }
        if (a < b) pieces.push_back(TimeRange(a, b));
    }

    const double trim = config.spanEdgeTrim < 0 ? 0 : config.spanEdgeTrim;
    std::vector<TimeRange> spans;
    for (const TimeRange& piece : pieces) {
        const double s = piece.start + trim;
        const double e = piece.end - trim;
        // The minimum applies after trimming, so with the defaults a piece needs about 1.2 seconds
        // to survive. The first test also drops pieces that the trim turned empty or inverted when
        // the minimum is zero or less.
        if (s < e && e - s >= config.minCleanSpan - epsilon) spans.push_back(TimeRange(s, e));
    }
    return spans;
}

std::vector<TimeRange> embedSpans(const std::vector<TimeRange>& spans, const AlignmentConfig& config) {
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const double lx = spans[x].duration();
        const double ly = spans[y].duration();
        if (TimeOrder::less(ly, lx)) return true;  // longer first
        if (TimeOrder::less(lx, ly)) return false;
        return TimeOrder::less(spans[x].start, spans[y].start);  // then by start; stable keeps input order
    });

    std::vector<TimeRange> taken;
    double total = 0;
    for (const std::size_t i : order) {
        // Checked before a span is added and spans are not cut, so the total may pass the maximum:
        // with 60 allowed, spans of 40, 30 and 20 give the first two, 70 seconds.
        if (total >= config.maxEmbedSeconds) break;
        taken.push_back(spans[i]);
        total += spans[i].duration();
    }
    std::stable_sort(taken.begin(), taken.end(), rangeLess);
    return taken;
}

// Own segments that overlap count once, while time shared with other speakers still counts.
double speakingSeconds(std::string_view speakerKey, const std::vector<SpeakerSegment>& segments) {
    const SameSpeaker isOwn(speakerKey);
    return totalSeconds(mergedRanges(segments, [&](const SpeakerSegment& s) { return isOwn(s.speakerKey); }));
}

// Adds the spans as given; overlapping ones count twice unless the caller merged them.
double totalSeconds(const std::vector<TimeRange>& spans) {
    double total = 0;
    for (const TimeRange& span : spans) total += span.end - span.start;
    return total;
}

std::optional<ListenClip> clipForTurn(const Turn& turn, const AlignmentConfig& config) {
    const std::vector<TimedWord>& words = turn.words;
    if (words.empty()) return std::nullopt;

    std::size_t first = 0;
    // Starts the clip at the first word spoken alone; later overlapped words may still be in it. A
    // turn with only overlapped words gives no clip.
    if (turn.hasOverlap) {
        while (first < words.size() && words[first].isOverlap) ++first;
        if (first == words.size()) return std::nullopt;
    }
    const double s = words[first].range.start;

    std::size_t last = first;  // one past the last word taken
    while (last < words.size()) {
        ++last;
        if (TurnBuilder::endsSentence(words[last - 1].text)) break;
    }
    double e = words[last - 1].range.end;
    double length = e - s;
    // A first sentence such as "Yes." is too short to listen to, so words of the following
    // sentences are added until the minimum is reached. The end is only moved forward, as a later
    // word may end earlier.
    while (length < config.listenClipMin && last < words.size()) {
        if (words[last].range.end > e) e = words[last].range.end;
        ++last;
        length = e - s;
    }

    double end = e;
    bool cut = false;
    if (length > config.listenClipMax) {
        cut = true;
        const double limit = s + config.listenClipMax + epsilon;
        std::size_t kept = first;
        while (kept < last && words[kept].range.end <= limit) ++kept;
        // At least one word stays in the text even if it alone runs past the limit. For a start at
        // 10 and a maximum of 8, words ending by 18 are kept and the clip ends at 18.
        last = kept == first ? first + 1 : kept;
        end = s + std::max(config.listenClipMax, config.listenClipMin);
    } else if (length < config.listenClipMin) {
        // The words ran out first, so the clip is stretched past the last one: 0.6 seconds from 10
        // become 10 to 11.5.
        end = s + config.listenClipMin;
    }

    std::string text = joined(words, first, last);
    if (cut) {
        Characters::dropTrailingCommasAndColons(text);  // "and then,…" reads badly
        text += "\u2026";
    }
    return ListenClip{TimeRange(s, end), std::move(text)};
}

std::vector<ListenClip> listenClips(std::string_view speakerKey, const std::vector<Turn>& turns, std::int64_t limit,
                                    const AlignmentConfig& config) {
    if (limit <= 0) return {};
    const SameSpeaker isOwn(speakerKey);
    std::vector<const Turn*> clean;
    std::vector<const Turn*> overlapped;
    for (const Turn& turn : turns) {
        const std::optional<std::string>& key = turn.effectiveSpeakerKey();
        if (!key || !isOwn(*key) || turn.words.empty()) continue;
        (turn.hasOverlap ? overlapped : clean).push_back(&turn);
    }
    const auto byLength = [](const Turn* x, const Turn* y) {
        const double lx = x->range.duration();
        const double ly = y->range.duration();
        if (TimeOrder::less(ly, lx)) return true;
        if (TimeOrder::less(lx, ly)) return false;
        return TimeOrder::less(x->range.start, y->range.start);
    };
    std::stable_sort(clean.begin(), clean.end(), byLength);
    std::stable_sort(overlapped.begin(), overlapped.end(), byLength);
    // Overlapped turns follow all the clean ones, so even a long one is used only when the clean
    // turns do not fill the limit.
    clean.insert(clean.end(), overlapped.begin(), overlapped.end());

    std::vector<ListenClip> clips;
    const auto wanted = static_cast<std::uint64_t>(limit);
    for (const Turn* turn : clean) {
        if (clips.size() >= wanted) break;
        // A turn that yields no clip takes no place, and the next candidate is tried.
        if (auto clip = clipForTurn(*turn, config)) clips.push_back(std::move(*clip));
    }
    std::stable_sort(clips.begin(), clips.end(), [](const ListenClip& x, const ListenClip& y) {
        return TimeOrder::less(x.range.start, y.range.start);
    });
    return clips;
}

}  // namespace voxwell::core::CleanSpeech
