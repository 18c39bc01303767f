/*
 * Turns timed chunks of two streams into one shared frame count by comparing where a chunk's host
 * time says it belongs with how much its stream already has. A chunk goes from push to place,
 * which may insert silence, trim the chunk's front or pay off drift in small steps before queueing
 * it. Then fillLagging pads a stream that is lost or too far behind, and emit hands out the run
 * both streams have. The host clock is tied to the timeline by an anchor, and timed system chunks
 * that arrive before it exists are held back.
 */
#include "VoxwellCore/audio/StreamAligner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Saturating.h"

namespace voxwell::core {
namespace {

// These must match the order that index() gives, since they subscript the same per-stream arrays.
constexpr std::size_t mic = 0;
constexpr std::size_t systemStream = 1;

/// |value| > limit without negating the value (|INT64_MIN| does not fit).
bool beyond(std::int64_t value, std::int64_t limit) {
    // A negative limit would turn into a huge one in the unsigned comparison below.
    if (limit < 0) return true;
    // Unsigned subtraction wraps, so INT64_MIN gives the magnitude 2^63.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return magnitude > static_cast<std::uint64_t>(limit);
}

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

StreamAligner::Output::Output(std::vector<float> micSamples, std::vector<float> systemSamples)
    : mic(std::move(micSamples)), system(std::move(systemSamples)) {
    if (mic.size() != system.size()) throw std::logic_error("StreamAligner::Output needs equal lengths");
}

void StreamAligner::Output::append(const Output& other) {
    mic.insert(mic.end(), other.mic.begin(), other.mic.end());
    system.insert(system.end(), other.system.begin(), other.system.end());
}

std::vector<float> StreamAligner::Output::mixed() const {
    std::vector<float> result(mic.size());
    for (std::size_t i = 0; i < mic.size(); ++i) {
        result[i] = std::clamp(finiteOrZero(mic[i]) + finiteOrZero(system[i]), -1.0f, 1.0f);
    }
    return result;
}

// Limits left out are taken from others: with the defaults, a hard correction starts beyond 8000
// frames, a step is 320 frames and a discontinuity is more than 1280. A step is at least 1 frame,
// so a drift debt always shrinks and the clamp in stepDebt has ordered bounds.
StreamAligner::StreamAligner(std::int64_t sampleRate, std::int64_t toleranceFrames, std::int64_t maxLagFrames,
                             std::int64_t correctionFrames, std::int64_t correctionWindowFrames,
                             std::optional<std::int64_t> hardCorrectionFrames,
                             std::optional<std::int64_t> correctionStepFrames,
                             std::int64_t correctionStepIntervalFrames,
                             std::optional<std::int64_t> discontinuityFrames)
    : sampleRate_(sampleRate),
      toleranceFrames_(toleranceFrames),
      maxLagFrames_(maxLagFrames),
      correctionFrames_(correctionFrames),
      correctionWindowFrames_(correctionWindowFrames),
      hardCorrectionFrames_(hardCorrectionFrames.value_or(maxLagFrames)),
      correctionStepFrames_(std::max<std::int64_t>(1, correctionStepFrames.value_or(toleranceFrames))),
      correctionStepIntervalFrames_(correctionStepIntervalFrames),
      discontinuityFrames_(discontinuityFrames.value_or(correctionFrames)) {}

std::int64_t StreamAligner::insertedFrames() const { return counters_[0].inserted + counters_[1].inserted; }
std::int64_t StreamAligner::droppedFrames() const { return counters_[0].dropped + counters_[1].dropped; }
std::int64_t StreamAligner::lagFilledFrames() const { return counters_[0].filled + counters_[1].filled; }
std::int64_t StreamAligner::corrections() const { return counters_[0].corrections + counters_[1].corrections; }

StreamAligner::Output StreamAligner::push(CaptureStream stream, const std::vector<float>& samples,
                                          std::optional<double> hostSeconds) {
    const std::size_t s = index(stream);
    // Chunks of a lost stream are discarded, but the filling and emitting below still run.
    if (!lost_[s]) {
        if (hostSeconds && !std::isfinite(*hostSeconds)) hostSeconds.reset();
        if (!hostSeconds || anchor_) {
            place(s, samples, hostSeconds);
        } else if (s == mic) {
            // The microphone's first timed chunk sets the anchor, and any held system chunks are
            // placed before it is.
            anchorAt(mic, *hostSeconds);
            place(mic, samples, hostSeconds);
        } else {
            held_.push_back({samples, *hostSeconds});
            heldFrames_ += static_cast<std::int64_t>(samples.size());
            // Exactly maxLagFrames held frames still wait for the microphone.
            if (heldFrames_ > maxLagFrames_ || lost_[mic]) anchorAt(systemStream, held_.front().host);
        }
    }
    fillLagging();
    return emit();
}

// Ties the host time to the current end of stream s, then places the held system chunks against
// it. With the anchor at 10.0 s on an empty timeline, a held chunk of 4800 frames from 9.9 s has
// offset -1600, so its first 1600 frames are dropped and 3200 remain.
void StreamAligner::anchorAt(std::size_t s, double host) {
    anchor_ = host;
    base_ = written_[s];
    std::deque<HeldChunk> chunks;
    chunks.swap(held_);
    heldFrames_ = 0;
    for (const HeldChunk& chunk : chunks) place(systemStream, chunk.samples, chunk.host);
}

// How far the chunk's timeline frame lies from the end of its stream: positive for a gap, negative
// for an overlap. The anchor must be set. With the anchor at 10.0 s, base 0 and 7600 frames
// written, a chunk at 10.5 s belongs at frame 8000, which gives 400.
std::optional<std::int64_t> StreamAligner::offsetOf(std::size_t s, double host) const {
    const double frames = std::round((host - *anchor_) * static_cast<double>(sampleRate_));
    // 2^63 is exact in a double; anything at or beyond it (or NaN) has no int64 frame.
    constexpr double limit = 9223372036854775808.0;
    if (!(frames > -limit && frames < limit)) return std::nullopt;
    std::int64_t frame = 0;
    std::int64_t offset = 0;
    if (__builtin_add_overflow(base_, static_cast<std::int64_t>(frames), &frame)) return std::nullopt;
    if (__builtin_sub_overflow(frame, written_[s], &offset)) return std::nullopt;
    // Both streams are kept level with each other, so a gap this long means the host clock jumped:
    // filling it would allocate as much silence as the bad clock says, so the chunk goes untimed.
    if (offset > platform::saturatingMultiply(sampleRate_, maxJumpSeconds)) return std::nullopt;
    return offset;
}

void StreamAligner::place(std::size_t s, const std::vector<float>& samples, std::optional<double> host) {
    const auto n = static_cast<std::int64_t>(samples.size());
    const double d = static_cast<double>(n) / static_cast<double>(sampleRate_);
    Slice chunk{samples.data(), n};

    // A host time whose timeline frame does not fit 64 bits cannot be placed: the chunk goes untimed.
    std::optional<std::int64_t> offset;
    if (host && anchor_) {
        offset = offsetOf(s, *host);
        if (!offset) host.reset();
    }

    if (!host) {
        // An untimed chunk still moves the expected end on, so the next timed chunk is not
        // mistaken for one after a gap.
        if (hostEnd_[s]) *hostEnd_[s] += d;
    } else {
        // Only a forward gap counts as a discontinuity; an overlap never does.
        if (hostEnd_[s] && *host - *hostEnd_[s] > static_cast<double>(discontinuityFrames_) /
                                                      static_cast<double>(sampleRate_)) {
            needsPlacement_[s] = true;
        }
        hostEnd_[s] = *host + d;
        if (offset) {
            const std::int64_t o = *offset;
            // A fresh placement corrects anything beyond the small tolerance at once. In steady
            // running only an offset beyond the hard limit is corrected at once, and smaller ones
            // go through the drift estimate.
            if (needsPlacement_[s]) {
                needsPlacement_[s] = false;
                resetDrift(s);
                if (beyond(o, toleranceFrames_)) shift(s, o, chunk);
            } else if (beyond(o, hardCorrectionFrames_)) {
                shift(s, o, chunk);
                // The offsets in the window were measured against the position before the shift.
                resetDrift(s);
            } else if (debt_[s] != 0) {
                stepDebt(s, chunk);  // the window is not fed while a debt is being paid
            } else if (const auto estimate = estimateDrift(s, o, n); estimate && beyond(*estimate, correctionFrames_)) {
                // Must come before the debt is set, because it also clears the debt.
                resetDrift(s);
                debt_[s] = *estimate;
                framesSinceStep_[s] = correctionStepIntervalFrames_;  // the first step is due at once
                stepDebt(s, chunk);
            }
        }
    }

    // A shift may have trimmed the whole chunk away.
    if (chunk.count > 0) {
        pending_[s].insert(pending_[s].end(), chunk.data, chunk.data + chunk.count);
        written_[s] += chunk.count;
        framesSinceStep_[s] += chunk.count;
    }
}

// Moves the stream by k frames ahead of the chunk: silence is queued for a gap, and the chunk's
// front is cut for an overlap. Frames already queued are not taken back.
void StreamAligner::shift(std::size_t s, std::int64_t k, Slice& chunk) {
    if (k > 0) {
        pending_[s].insert(pending_[s].end(), static_cast<std::size_t>(k), 0.0f);
        written_[s] += k;
        counters_[s].inserted += k;
        counters_[s].corrections += 1;
    } else if (k < 0) {
        const std::int64_t r = chunk.count;
        const bool overlapLonger = r + k < 0;  // r < −k, written so −k is never formed
        // A chunk of 1000 frames with k = -1600 is dropped whole, and the other 600 are left to
        // the next timed chunk's own placement.
        const std::int64_t m = overlapLonger ? r : -k;
        chunk.data += m;
        chunk.count -= m;
        counters_[s].dropped += m;
        if (m >= 1) counters_[s].corrections += 1;
        // The overlap was longer than the chunk: the next chunk is placed afresh.
        if (overlapLonger) needsPlacement_[s] = true;
    }
}

// The window and its frame total must be cleared together, since the total is the sum over the
// window.
void StreamAligner::resetDrift(std::size_t s) {
    window_[s].clear();
    windowFrames_[s] = 0;
    debt_[s] = 0;
}

// Gives the typical offset over the latest frames, or nothing until the window is full. With the
// defaults and chunks of 1600 frames, that takes 20 chunks. A median keeps a few late or early
// host times from triggering a correction.
std::optional<std::int64_t> StreamAligner::estimateDrift(std::size_t s, std::int64_t offset, std::int64_t frames) {
    if (frames < 1) return std::nullopt;
    auto& window = window_[s];
    window.push_back({offset, frames});
    windowFrames_[s] += frames;
    // The oldest entry goes only while the rest still cover the window.
    while (window.size() >= 2 && windowFrames_[s] - window.front().frames >= correctionWindowFrames_) {
        windowFrames_[s] -= window.front().frames;
        window.pop_front();
    }
    if (windowFrames_[s] < correctionWindowFrames_) return std::nullopt;

    // The frame-weighted median offset; the lower one on an exact tie.
    std::vector<Observation> sorted(window.begin(), window.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Observation& a, const Observation& b) { return a.offset < b.offset; });
    std::int64_t running = 0;
    for (const Observation& entry : sorted) {
        // Offsets 100, 1300 and 1500 with 8000, 16000 and 8000 frames: the running sum is 8000,
        // then 24000, which passes half of 32000, so the result is 1300.
        running += entry.frames;
        if (2 * running >= windowFrames_[s]) return entry.offset;
    }
    return sorted.back().offset;
}

void StreamAligner::stepDebt(std::size_t s, Slice& chunk) {
    if (debt_[s] == 0 || framesSinceStep_[s] < correctionStepIntervalFrames_) return;
    // A debt of 1300 with steps of 320 is paid as four steps of 320 and one of 20, at least 4000
    // frames apart by default.
    const std::int64_t step = std::clamp(debt_[s], -correctionStepFrames_, correctionStepFrames_);
    // The debt shrinks by the whole step even when a negative step drops fewer frames.
    debt_[s] -= step;
    framesSinceStep_[s] = 0;
    shift(s, step, chunk);
}

void StreamAligner::appendZeros(std::size_t s, std::int64_t count) {
    pending_[s].insert(pending_[s].end(), static_cast<std::size_t>(count), 0.0f);
    written_[s] += count;
}

void StreamAligner::fillLagging() {
    const std::int64_t w = std::max(written_[0], written_[1]);
    for (std::size_t s : {mic, systemStream}) {
        // Zero for the stream that is ahead, so at most one stream is filled. By default a live
        // stream exactly 8000 frames behind still waits.
        const std::int64_t g = w - written_[s];
        if (g >= 1 && (lost_[s] || g > maxLagFrames_)) {
            appendZeros(s, g);
            counters_[s].filled += g;
            // The silence took the place of audio that may yet arrive, so the next timed chunk
            // must be lined up again.
            needsPlacement_[s] = true;
            resetDrift(s);
        }
    }
}

StreamAligner::Output StreamAligner::emit() {
    // Each queue holds exactly its stream's written frames less those emitted, because every
    // append raises both. The shorter stream therefore sets a run that both queues can supply.
    const std::int64_t c = std::min(written_[0], written_[1]) - emitted_;
    if (c < 1) return {};
    Output output;
    for (std::size_t s : {mic, systemStream}) {
        auto& pending = pending_[s];
        const auto end = pending.begin() + static_cast<std::ptrdiff_t>(c);
        std::vector<float>& target = s == mic ? output.mic : output.system;
        target.assign(pending.begin(), end);
        pending.erase(pending.begin(), end);
    }
    emitted_ += c;
    return output;
}

StreamAligner::Output StreamAligner::markLost(CaptureStream stream) {
    const std::size_t s = index(stream);
    // Set before fillLagging, which then levels this stream without waiting for the lag limit, so
    // the other one keeps flowing.
    lost_[s] = true;
    if (s == systemStream) {
        held_.clear();
        heldFrames_ = 0;
    } else if (!anchor_ && !held_.empty()) {
        // The microphone can no longer supply the anchor, so the oldest held system chunk does.
        anchorAt(systemStream, held_.front().host);
    }
    fillLagging();
    return emit();
}

StreamAligner::Output StreamAligner::markRestored(CaptureStream stream) {
    const std::size_t s = index(stream);
    lost_[s] = false;
    // Silence stood in for the stream while it was lost, so its next timed chunk is lined up
    // afresh.
    needsPlacement_[s] = true;
    resetDrift(s);
    fillLagging();
    return emit();
}

void StreamAligner::topUp() {
    const std::int64_t w = std::max(written_[0], written_[1]);
    for (std::size_t s : {mic, systemStream}) appendZeros(s, w - written_[s]);  // not counted as filled
}

StreamAligner::Output StreamAligner::finish() {
    // Held chunks are not yet on the timeline and would be missing from the output without this.
    if (!held_.empty()) anchorAt(systemStream, held_.front().host);
    topUp();
    return emit();
}

// Written and emitted counts, counters and lost flags stay, so the timeline runs on. If each
// stream ends at 48000 frames, the next anchor set by a first timed microphone chunk has base
// 48000.
StreamAligner::Output StreamAligner::rebase() {
    Output output = finish();
    anchor_.reset();
    for (std::size_t s : {mic, systemStream}) {
        needsPlacement_[s] = true;
        resetDrift(s);
        hostEnd_[s].reset();
    }
    return output;
}

}  // namespace voxwell::core
