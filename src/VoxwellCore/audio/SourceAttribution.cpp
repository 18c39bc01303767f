/*
 * Decides for each speaker whether the voice came through the microphone, the system audio or
 * both. Samples or a WAV file become one dBFS level per short frame; `analyse` then derives a
 * speech threshold from the system stem, and `attribute` counts how many of a speaker's frames
 * fall on system speech. When a mix with the same frame length is given, frames in which the
 * speaker is not audible are left out first. Frame index k means the same moment in spans, stem
 * and mix, so their frame lengths must agree. The analysis passed to `attribute` must come from
 * the same levels.
 */
#include "VoxwellCore/audio/SourceAttribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"
#include "VoxwellCore/base/RawValueJSON.h"
#include "platform/Files.h"
#include "platform/Saturating.h"

namespace voxwell::core::SourceAttribution {
namespace {

// Replaces the minus infinity that log10 gives for a zero mean square, so digital silence stays an
// ordinary number that can be compared and sorted.
constexpr float floorLevel = -200.0f;

float levelOf(double sumOfSquares, std::int64_t count) {
    const double meanSquare = sumOfSquares / static_cast<double>(count);
    if (!(meanSquare > 0)) return floorLevel;  // silence, or NaN
    return static_cast<float>(std::max(10 * std::log10(meanSquare), static_cast<double>(floorLevel)));
}

// Policy seconds become a whole number of samples: 0.02 s at 16000 Hz is 320. The minimum of 1
// keeps the sample loop in `levels` moving forward even when the policy's frame length is zero.
std::int64_t samplesPerFrame(double frameSeconds, std::int64_t sampleRate) {
    return std::max<std::int64_t>(1, platform::saturatingRound(frameSeconds * static_cast<double>(sampleRate)));
}

/// Element ⌊p′ × (n − 1)⌋ of an ascending, non-empty list; p′ is p clamped to 0 … 1, NaN as 0.
float percentile(const std::vector<float>& ascending, double p) {
    const double clamped = p >= 0 ? std::min(p, 1.0) : 0.0;
    // The index is cut down, not interpolated: with five values and p = 0.9, 0.9 × 4 = 3.6 picks
    // index 3, the second largest.
    const auto index = static_cast<std::size_t>(clamped * static_cast<double>(ascending.size() - 1));
    return ascending[std::min(index, ascending.size() - 1)];
}

// Keeps the levels strictly above the floor, so one exactly at the floor counts as silence. The
// negated test also drops NaN, for which every comparison is false.
std::vector<float> soundingAscending(std::vector<float> values, float silenceFloor) {
    std::erase_if(values, [&](float v) { return !(v > silenceFloor); });
    std::sort(values.begin(), values.end());  // no NaN is left to break the order
    return values;
}

/// A half-open run of frame indices.
struct FrameRange {
    std::int64_t begin;
    std::int64_t end;
};

/// The frames whose centres (k + 0.5) × frameSeconds lie in [start, end), as one range found in
/// closed form: the same frames the frame-by-frame walk would add, without walking a span of 10¹²
/// seconds. Exact at the boundaries, since each candidate is checked with the walk's own test.
std::optional<FrameRange> spanFrames(const TimeRange& span, double frameSeconds) {
    const double s = span.start;
    const double e = span.end;
    if (!std::isfinite(s) || !std::isfinite(e) || !(e > s)) return std::nullopt;
    auto centre = [&](std::int64_t k) { return (static_cast<double>(k) + 0.5) * frameSeconds; };
    // Solves (k + 0.5) × frameSeconds >= start for k. With 0.02 s frames, a span from 0.035 to
    // 0.095 gives ceil(1.25) = 2 and ceil(4.25) = 5, so frames 2, 3 and 4, whose centres are 0.05,
    // 0.07 and 0.09. The lower bound of 0 drops the part of a span before the recording.
    const std::int64_t k0 = std::max<std::int64_t>(0, platform::saturatingInt(std::ceil(s / frameSeconds - 0.5)));
    // The walk's first frame: the first k from k0 whose centre is not before the start. A start
    // beyond the last 64-bit frame number leaves first there, and the span then has no frame.
    constexpr std::int64_t lastFrame = std::numeric_limits<std::int64_t>::max();
    std::int64_t first = k0;
    // Rounding in the division can leave the estimate slightly off, so it is corrected with the
    // centre itself. The step limit matters for huge indices, where neighbouring centres are the
    // same double and an open loop could run almost without end.
    for (int step = 0; step < 4 && first < lastFrame && centre(first) < s; ++step) ++first;
    // The walk's end: the first k from k0 whose centre is not before the end.
    std::int64_t last = std::max(k0, platform::saturatingInt(std::ceil(e / frameSeconds - 0.5)));
    for (int step = 0; step < 4 && last > k0 && centre(last - 1) >= e; ++step) --last;
    for (int step = 0; step < 4 && last < lastFrame && centre(last) < e; ++step) {
        ++last;
    }
    // A span that covers no frame centre, such as one much shorter than a frame, adds nothing.
    if (last <= first) return std::nullopt;
    return FrameRange{first, last};
}

/// The span frames of all spans as sorted, disjoint ranges.
std::vector<FrameRange> mergedFrames(const std::vector<TimeRange>& spans, double frameSeconds) {
    std::vector<FrameRange> ranges;
    // An unusable frame length gives no ranges, which `attribute` later sees as zero span frames
    // and reports as a truncated stem.
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) return ranges;
    for (const TimeRange& span : spans) {
        if (auto range = spanFrames(span, frameSeconds)) ranges.push_back(*range);
    }
    std::sort(ranges.begin(), ranges.end(), [](const FrameRange& a, const FrameRange& b) { return a.begin < b.begin; });
    std::vector<FrameRange> merged;
    for (const FrameRange& range : ranges) {
        // Merging makes a frame count once per speaker however many spans hold it: [2, 5) and [4,
        // 8) become [2, 8), six frames instead of seven. Ranges that merely touch are joined too.
        if (!merged.empty() && range.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

/// Calls `visit` for each frame of the ranges below `limit`, in ascending order.
template <typename Visit>
void forEachFrameBelow(const std::vector<FrameRange>& ranges, std::int64_t limit, Visit visit) {
    for (const FrameRange& range : ranges) {
        // Ranges are sorted, so once one starts at the limit or later, the rest do as well.
        if (range.begin >= limit) break;
        const std::int64_t end = std::min(range.end, limit);
        for (std::int64_t k = range.begin; k < end; ++k) visit(static_cast<std::size_t>(k));
    }
}

// Counts what `forEachFrameBelow` would visit, without visiting: ranges [2, 8) and [10, 20) with
// limit 12 give 6 + 2 = 8.
std::int64_t countBelow(const std::vector<FrameRange>& ranges, std::int64_t limit) {
    std::int64_t count = 0;
    for (const FrameRange& range : ranges) {
        if (range.begin >= limit) break;
        count = platform::saturatingAdd(count, std::min(range.end, limit) - range.begin);
    }
    return count;
}

// One forward pass remembers the last frame at or above the threshold, so `attribute` can look
// back in constant time. With threshold -40, the levels -60, -30, -50, -35 give -1, 1, 1, 3.
std::vector<std::int32_t> latestReaching(const std::vector<float>& dbfs, float threshold) {
    std::vector<std::int32_t> latest(dbfs.size());
    std::int32_t remembered = -1;
    for (std::size_t i = 0; i < dbfs.size(); ++i) {
        if (dbfs[i] >= threshold) remembered = static_cast<std::int32_t>(i);
        latest[i] = remembered;
    }
    return latest;
}

// The order must match the enumerators of `Reason`: `rawValue` indexes this table with the enum
// value and `parseReason` casts the position back. A new reason needs its text at the same place
// here.
constexpr std::array<std::string_view, 6> reasonNames{"silentStream", "truncatedStem", "shortSpeech",
                                                      "share",        "fewVoicedFrames", "sparseVoiced"};

}  // namespace

std::string_view rawValue(Reason reason) { return reasonNames[static_cast<std::size_t>(reason)]; }

std::optional<Reason> parseReason(std::string_view text) {
    for (std::size_t i = 0; i < reasonNames.size(); ++i) {
        if (reasonNames[i] == text) return static_cast<Reason>(i);
    }
    return std::nullopt;
}

mcp::JSONValue toJSON(Reason reason) { return mcp::JSONValue(rawValue(reason)); }

Reason reasonFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "Reason", &parseReason);
}

std::optional<double> Result::voicedShare() const {
    if (coveredFrames < 1) return std::nullopt;
    return static_cast<double>(voicedFrames) / static_cast<double>(coveredFrames);
}

Levels levels(const std::vector<float>& samples, std::int64_t sampleRate, const SourceAttributionPolicy& policy) {
    const std::int64_t length = samplesPerFrame(policy.frameSeconds, sampleRate);
    std::vector<float> dbfs;
    const auto total = static_cast<std::int64_t>(samples.size());
    // The step is capped at what remains, so the last frame may be short and `start` ends exactly
    // at `total`: 1000 samples in frames of 320 give 320, 320, 320 and 40. Each level is averaged
    // over its own sample count.
    for (std::int64_t start = 0; start < total; start += std::min(length, total - start)) {
        const std::int64_t end = start + std::min(length, total - start);
        double sum = 0;
        for (std::int64_t i = start; i < end; ++i) {
            const double x = samples[static_cast<std::size_t>(i)];
            sum += x * x;
        }
        dbfs.push_back(levelOf(sum, end - start));
    }
    // The length stored is that of the whole samples used, not the policy's. At 11024 Hz, 0.02 s
    // becomes 220 samples, or about 0.01996 s; using 0.02 instead would let frame centres drift
    // away from the audio.
    return Levels(static_cast<double>(length) / static_cast<double>(sampleRate), std::move(dbfs));
}

Levels levels(const std::filesystem::path& ofWAV, const SourceAttributionPolicy& policy) {
    const WAVHeaderInfo info = WAVHeaderInfo::read(ofWAV);
    const std::int64_t length = samplesPerFrame(policy.frameSeconds, info.sampleRate);
    const std::int64_t bytesPerFrame = info.channels * 2;  // the header reader accepts 16-bit only
    const std::int64_t totalFrames = info.dataBytes / bytesPerFrame;
    const platform::FileHandle file(ofWAV, platform::FileAccess::read);

    // Pieces of at most 512 level frames, and never so large that a long frame needs huge memory.
    const std::int64_t piece = std::min(platform::saturatingMultiply(length, 512), std::int64_t{1} << 20);
    std::vector<std::uint8_t> bytes;
    std::vector<float> dbfs;
    double sum = 0;
    // The sum and its count live outside the read loop because a level frame can straddle two
    // pieces. That happens once a frame is longer than 2048 samples, where 512 frames exceed the
    // cap of 2^20 and the piece no longer holds whole level frames.
    std::int64_t inFrame = 0;
    std::int64_t done = 0;
    while (done < totalFrames) {
        const std::int64_t ask = std::min(piece, totalFrames - done);
        bytes.resize(static_cast<std::size_t>(ask * bytesPerFrame));
        const std::size_t got =
            file.readAt(static_cast<std::uint64_t>(info.dataOffset + done * bytesPerFrame), bytes);
        const auto frames = static_cast<std::int64_t>(got) / bytesPerFrame;
        for (std::int64_t f = 0; f < frames; ++f) {
            // Points at the first sample of each interleaved frame, so the other channels are
            // skipped. Dividing by 32768 maps the lowest 16-bit value to exactly -1.
            const std::uint8_t* at = bytes.data() + f * bytesPerFrame;
            const double x = static_cast<std::int16_t>(wavbytes::uint16At(at)) / 32768.0;
            sum += x * x;
            if (++inFrame == length) {
                dbfs.push_back(levelOf(sum, inFrame));
                sum = 0;
                inFrame = 0;
            }
        }
        done += frames;
        if (frames < ask) break;  // the file ended early: what was read still counts
    }
    if (inFrame > 0) dbfs.push_back(levelOf(sum, inFrame));
    return Levels(static_cast<double>(length) / static_cast<double>(info.sampleRate), std::move(dbfs));
}

Analysis analyse(const Levels& levels, const SourceAttributionPolicy& policy) {
    Analysis analysis;
    const auto sounding = soundingAscending(levels.dbfs, policy.silenceFloorDB);
    analysis.activeFrames = static_cast<std::int64_t>(sounding.size());
    // With a minimum of zero or less, the plain comparison would call an empty list active, and
    // `percentile` needs at least one element. Hence the separate test for emptiness.
    analysis.silent = policy.minActiveFrames <= 0 ? sounding.empty() : analysis.activeFrames < policy.minActiveFrames;
    if (analysis.silent) return analysis;
    const float reference = percentile(sounding, policy.referencePercentile);
    analysis.reference = reference;
    // Speech is what comes within `relativeFloorDB` of the loud reference, but the threshold never
    // drops below the silence floor. With the defaults, a reference of -20 gives -40, while -45
    // would give -65 and is raised to -55.
    analysis.threshold = std::max(policy.silenceFloorDB, reference - policy.relativeFloorDB);
    // Indexes are 32-bit; a longer list keeps no index and attribution searches back instead.
    if (levels.dbfs.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
        analysis.lastSystemSpeech = latestReaching(levels.dbfs, *analysis.threshold);
    }
    return analysis;
}

// Stem and mix are compared by frame index, so different frame lengths would pair different
// moments. A NaN length fails the comparison and also switches the gate off.
bool canGate(const Levels& levels, const std::optional<Levels>& with) {
    return with && std::abs(with->frameSeconds - levels.frameSeconds) < 1e-9;
}

Result attribute(const std::vector<TimeRange>& spans, const Levels& levels, const Analysis& analysis,
                 const std::optional<Levels>& mix, const SourceAttributionPolicy& policy) {
    double cleanSeconds = 0;
    // Clean seconds add up the spans as given, so overlapping spans count twice here although
    // their frames are merged below.
    for (const TimeRange& span : spans) cleanSeconds += span.end - span.start;
    // Without speech in the system stem there is nothing to compare with, so the speaker goes to
    // the microphone and the frame counts stay zero.
    if (analysis.silent || !analysis.threshold) return Result(SpeakerSource::mic, std::nullopt, cleanSeconds, Reason::silentStream);
    const float threshold = *analysis.threshold;

    Result result;
    result.cleanSeconds = cleanSeconds;
    const auto ranges = mergedFrames(spans, levels.frameSeconds);
    for (const FrameRange& range : ranges) {
        result.spanFrames = platform::saturatingAdd(result.spanFrames, range.end - range.begin);
    }
    const auto levelCount = static_cast<std::int64_t>(levels.dbfs.size());
    result.coveredFrames = countBelow(ranges, levelCount);

    // Which covered frames are the speaker's audible speech.
    std::vector<bool> voiced(levels.dbfs.size(), true);
    std::int64_t hangover = 0;
    result.gated = canGate(levels, mix);
    if (result.gated) {
        const auto& mixLevels = mix->dbfs;
        const auto mixCount = static_cast<std::int64_t>(mixLevels.size());
        std::vector<float> heard;
        // The reference comes from the mix levels inside this speaker's own spans, so a quiet
        // speaker is measured against their own loudness and not against the loudest person.
        forEachFrameBelow(ranges, mixCount, [&](std::size_t k) { heard.push_back(mixLevels[k]); });
        heard = soundingAscending(std::move(heard), policy.silenceFloorDB);
        std::fill(voiced.begin(), voiced.end(), false);
        if (!heard.empty()) {
            const float reference = percentile(heard, policy.referencePercentile);
            const float voicedThreshold = std::max(policy.silenceFloorDB, reference - policy.voicedRelativeFloorDB);
            result.voicedReference = reference;
            result.voicedThreshold = voicedThreshold;
            forEachFrameBelow(ranges, std::min(levelCount, mixCount), [&](std::size_t k) {
                // The strict floor test is still needed: when the threshold has been raised to the
                // floor itself, a frame exactly at the floor would pass the second test alone.
                voiced[k] = mixLevels[k] > policy.silenceFloorDB && mixLevels[k] >= voicedThreshold;
            });
        }
        // With the defaults, 0.1 s over 0.02 s frames is 5 frames. Only a gated result gets a
        // hangover; ungated, it stays 0 and just the frame's own level decides.
        hangover = std::max<std::int64_t>(0, platform::saturatingRound(policy.systemHangoverSeconds / levels.frameSeconds));
    }

    // The analysis's index of the latest speech frame, or one made here when it does not fit.
    std::vector<std::int32_t> ownLatest;
    const std::vector<std::int32_t>* latest = &analysis.lastSystemSpeech;
    if (hangover > 0 && analysis.lastSystemSpeech.size() != levels.dbfs.size()) {
        ownLatest = latestReaching(levels.dbfs, threshold);
        latest = &ownLatest;
    }
    forEachFrameBelow(ranges, levelCount, [&](std::size_t k) {
        if (!voiced[k]) return;
        ++result.voicedFrames;
        bool isSystem = levels.dbfs[k] >= threshold;
        if (!isSystem && hangover > 0) {
            const std::int32_t j = (*latest)[k];
            // With a hangover of 5 and the latest system speech at frame 10, voiced frames 11 to
            // 15 still count as system and frame 16 does not.
            isSystem = j >= 0 && static_cast<std::int64_t>(k) - j <= hangover;
        }
        if (isSystem) ++result.systemFrames;
    });
    if (result.voicedFrames >= 1) {
        result.share = static_cast<float>(result.systemFrames) / static_cast<float>(result.voicedFrames);
    }

    result.source = SpeakerSource::mixed;
    // The checks run in order and the first that applies names the reason, leaving the source as
    // mixed. Zero span frames need their own test, since 0 < 0.5 × 0 is false. With the default
    // coverage of 0.5, 49 of 100 span frames are too few and 50 are enough.
    if (result.spanFrames == 0 ||
        static_cast<double>(result.coveredFrames) < policy.minStemCoverage * static_cast<double>(result.spanFrames)) {
        result.reason = Reason::truncatedStem;
    } else if (cleanSeconds < policy.minCleanSeconds) {
        result.reason = Reason::shortSpeech;
    } else if (result.gated && (policy.minVoicedFrames <= 0 ? result.voicedFrames == 0
                                                            : result.voicedFrames < policy.minVoicedFrames)) {
        result.reason = Reason::fewVoicedFrames;
    } else if (result.gated &&
               policy.minVoicedShare * static_cast<double>(result.coveredFrames) > static_cast<double>(result.voicedFrames)) {
        result.reason = Reason::sparseVoiced;
    } else {
        result.reason = Reason::share;
        // A missing share counts as 0. Both limits are inclusive and system is tested first: with
        // the defaults, 160 of 200 voiced frames is system, 40 is microphone and 100 is mixed.
        const float s = result.share.value_or(0.0f);
        result.source = s >= policy.systemShareMin ? SpeakerSource::system : s <= policy.micShareMax ? SpeakerSource::mic : SpeakerSource::mixed;
    }
    return result;
}

std::map<std::string, Result> attribute(const std::map<std::string, std::vector<TimeRange>>& speakers,
                                        const Levels& levels, const std::optional<Levels>& mix,
                                        const SourceAttributionPolicy& policy) {
    // The analysis depends on the stem and the policy, not on a speaker. Speakers are judged
    // independently, so a frame where two of them overlap counts for both.
    const Analysis analysis = analyse(levels, policy);
    std::map<std::string, Result> results;
    for (const auto& [key, spans] : speakers) results.emplace(key, attribute(spans, levels, analysis, mix, policy));
    return results;
}

std::optional<float> rounded(std::optional<float> value) {
    if (!value) return std::nullopt;
    // For example 0.125 becomes 12.5, rounds to 13 and returns as 0.13.
    return std::round(*value * 100.0f) / 100.0f;
}

}  // namespace voxwell::core::SourceAttribution
