// Lays the microphone and system-audio streams of one capture on a single frame timeline: absorbs
// different start times, gaps, overlaps, clock drift and a stream that stops, and hands back runs of
// equal length. A plain value without locks: one owner feeds both streams, one call at a time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "VoxwellCore/audio/CaptureStream.h"

namespace voxwell::core {

class StreamAligner {
public:
    static constexpr std::int64_t defaultSampleRate = 16000;
    static constexpr std::int64_t defaultToleranceFrames = 320;
    static constexpr std::int64_t defaultMaxLagFrames = 8000;
    static constexpr std::int64_t defaultCorrectionFrames = 1280;
    static constexpr std::int64_t defaultCorrectionWindowFrames = 32000;
    static constexpr std::int64_t defaultCorrectionStepIntervalFrames = 4000;
    /// The longest gap, in seconds, that a timed chunk is placed after; a host time further ahead
    /// of its stream is taken as a broken clock and the chunk is appended untimed.
    static constexpr std::int64_t maxJumpSeconds = 3600;

    struct Counters {
        std::int64_t inserted = 0;     // silence inserted by shifts
        std::int64_t dropped = 0;      // frames dropped from the front of chunks
        std::int64_t filled = 0;       // silence added for a lagging or lost stream
        std::int64_t corrections = 0;  // shifts that moved at least one frame
        friend bool operator==(const Counters&, const Counters&) = default;
    };

    /// Equal-length, time-aligned runs of both streams.
    struct Output {
        std::vector<float> mic;
        std::vector<float> system;

        Output() = default;
        /// Unequal lengths are a programming error (std::logic_error).
        Output(std::vector<float> mic, std::vector<float> system);

        std::size_t count() const { return mic.size(); }
        bool isEmpty() const { return mic.empty(); }
        void append(const Output& other);
        /// Per frame: the two samples added, a non-finite sample counting as 0, clamped to ±1.
        std::vector<float> mixed() const;

        friend bool operator==(const Output&, const Output&) = default;
    };

    explicit StreamAligner(std::int64_t sampleRate = defaultSampleRate,
                           std::int64_t toleranceFrames = defaultToleranceFrames,
                           std::int64_t maxLagFrames = defaultMaxLagFrames,
                           std::int64_t correctionFrames = defaultCorrectionFrames,
                           std::int64_t correctionWindowFrames = defaultCorrectionWindowFrames,
                           std::optional<std::int64_t> hardCorrectionFrames = std::nullopt,
                           std::optional<std::int64_t> correctionStepFrames = std::nullopt,
                           std::int64_t correctionStepIntervalFrames = defaultCorrectionStepIntervalFrames,
                           std::optional<std::int64_t> discontinuityFrames = std::nullopt);

    /// One captured chunk; a NaN or infinite host time counts as absent, and so does one whose frame
    /// does not fit 64 bits or lies more than `maxJumpSeconds` ahead of what the stream has.
    Output push(CaptureStream stream, const std::vector<float>& samples, std::optional<double> hostSeconds);
    Output markLost(CaptureStream stream);
    Output markRestored(CaptureStream stream);
    /// Emits everything and forgets the timing (for example after an interruption).
    Output rebase();
    /// Emits everything, topping up the shorter stream with silence.
    Output finish();

    std::int64_t sampleRate() const { return sampleRate_; }
    std::int64_t toleranceFrames() const { return toleranceFrames_; }
    std::int64_t maxLagFrames() const { return maxLagFrames_; }
    std::int64_t correctionFrames() const { return correctionFrames_; }
    std::int64_t correctionWindowFrames() const { return correctionWindowFrames_; }
    std::int64_t hardCorrectionFrames() const { return hardCorrectionFrames_; }
    std::int64_t correctionStepFrames() const { return correctionStepFrames_; }
    std::int64_t correctionStepIntervalFrames() const { return correctionStepIntervalFrames_; }
    std::int64_t discontinuityFrames() const { return discontinuityFrames_; }
    std::int64_t emitted() const { return emitted_; }

    std::int64_t position(CaptureStream stream) const { return written_[index(stream)]; }
    bool isLost(CaptureStream stream) const { return lost_[index(stream)]; }
    const Counters& counters(CaptureStream stream) const { return counters_[index(stream)]; }
    std::int64_t insertedFrames() const;
    std::int64_t droppedFrames() const;
    std::int64_t lagFilledFrames() const;
    std::int64_t corrections() const;

private:
    struct Observation {
        std::int64_t offset;
        std::int64_t frames;
    };
    struct HeldChunk {
        std::vector<float> samples;
        double host;
    };
    /// The part of a chunk still to be appended; a negative shift shortens it from the front.
    struct Slice {
        const float* data;
        std::int64_t count;
    };

    /// Per-stream state holds the microphone first, the system audio second.
    static std::size_t index(CaptureStream stream) { return stream == CaptureStream::mic ? 0 : 1; }

    void anchorAt(std::size_t s, double host);
    void place(std::size_t s, const std::vector<float>& samples, std::optional<double> host);
    std::optional<std::int64_t> offsetOf(std::size_t s, double host) const;
    void shift(std::size_t s, std::int64_t k, Slice& chunk);
    void resetDrift(std::size_t s);
    std::optional<std::int64_t> estimateDrift(std::size_t s, std::int64_t offset, std::int64_t frames);
    void stepDebt(std::size_t s, Slice& chunk);
    void appendZeros(std::size_t s, std::int64_t count);
    void fillLagging();
    void topUp();
    Output emit();

    std::int64_t sampleRate_;
    std::int64_t toleranceFrames_;
    std::int64_t maxLagFrames_;
    std::int64_t correctionFrames_;
    std::int64_t correctionWindowFrames_;
    std::int64_t hardCorrectionFrames_;
    std::int64_t correctionStepFrames_;
    std::int64_t correctionStepIntervalFrames_;
    std::int64_t discontinuityFrames_;

    std::optional<double> anchor_;
    std::int64_t base_ = 0;
    std::array<std::int64_t, 2> written_{0, 0};
    std::array<std::deque<float>, 2> pending_;
    std::array<bool, 2> lost_{false, false};
    std::array<bool, 2> needsPlacement_{true, true};
    std::array<std::deque<Observation>, 2> window_;
    std::array<std::int64_t, 2> windowFrames_{0, 0};
    std::array<std::int64_t, 2> debt_{0, 0};
    std::array<std::int64_t, 2> framesSinceStep_{0, 0};
    std::array<std::optional<double>, 2> hostEnd_;
    std::array<Counters, 2> counters_{};
    std::deque<HeldChunk> held_;
    std::int64_t heldFrames_ = 0;
    std::int64_t emitted_ = 0;
};

}  // namespace voxwell::core
