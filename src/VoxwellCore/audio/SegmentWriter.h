// Turns the stream of captured 16 kHz chunks into runs of one-minute segment files: a header
// update and sync every 5 s of audio, a new run whenever the timing shows a break. Used by one
// owner at a time (the BufferRecorder); it has no lock of its own.
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "platform/Instant.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace voxwell::core {

class SegmentWriter {
public:
    struct Run {
        std::string id;
        std::int64_t nextSeq = 0;
        platform::Instant nextStart;
        /// Capture-clock time the next chunk should begin at; none until a chunk with one came.
        std::optional<double> expectedHost;
    };
    struct Open {
        BufferSegment segment;
        std::unique_ptr<WAVFileWriter> writer;
    };
    using MakeRun = std::function<std::string()>;
    using FinishFile = std::function<void(WAVFileWriter&)>;

    /// `makeRun` must return identifiers that SegmentName::isRun accepts.
    SegmentWriter(std::filesystem::path directory, MakeRun makeRun);

    /// Writes the chunk (whose last frame ends at `wallNow`) and returns the segments this call
    /// closed, in order. Throws the file system's errors.
    std::vector<BufferSegment> ingest(std::span<const float> samples, std::optional<double> hostSeconds,
                                      platform::Instant wallNow);
    /// Ends the run and closes the open segment, ignoring a failure to finish it; returns it.
    std::optional<BufferSegment> close();
    std::optional<BufferSegment> breakRun() { return close(); }

    const std::filesystem::path& directory() const noexcept { return directory_; }
    std::int64_t flushCount() const noexcept { return flushCount_; }
    std::optional<std::string> openName() const;
    std::optional<BufferSegment> openSegment() const;
    const std::optional<Run>& run() const noexcept { return run_; }

    /// Forgets the run without closing anything (the recorder's failure path, before closeSegment).
    void endRun() noexcept { run_.reset(); }
    /// An id for a run starting at `start` whose segment 0 does not exist yet (16 tries, then the
    /// 17th id unchecked).
    std::string pickRun(platform::Instant start);
    /// Opens the run's next segment file.
    void openNext();
    /// Closes the open segment: moves the run on, finishes the file, returns the segment.
    std::optional<BufferSegment> closeSegment(bool rethrow);

    /// Replaces how a segment file is finished (a test seam); the default is WAVFileWriter::finish.
    void setFinishFile(FinishFile finishFile) { finishFile_ = std::move(finishFile); }

private:
    std::filesystem::path directory_;
    MakeRun makeRun_;
    std::optional<Run> run_;
    std::optional<Open> open_;
    std::int64_t framesSinceFlush_ = 0;
    std::int64_t flushCount_ = 0;
    FinishFile finishFile_;
};

}  // namespace voxwell::core
