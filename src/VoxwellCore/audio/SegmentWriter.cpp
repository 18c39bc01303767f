/*
 * Cuts incoming chunks into segment files of limited length and hands back those that were
 * completed. The run outlives single files and carries the next start and number, while the open
 * record holds the file being written. Each chunk is first tested for a break, which ends both,
 * and is then written piece by piece, with files opened as needed. Closing ends the run too, so
 * the next chunk starts a new one.
 */
#include "VoxwellCore/audio/SegmentWriter.h"

#include "VoxwellCore/audio/AlwaysOnBuffer.h"
#include "VoxwellCore/audio/RunBreak.h"
#include "VoxwellCore/audio/SegmentName.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace voxwell::core {

SegmentWriter::SegmentWriter(std::filesystem::path directory, MakeRun makeRun)
    : directory_(std::move(directory)),
      makeRun_(std::move(makeRun)),
      finishFile_([](WAVFileWriter& writer) { (void)writer.finish(); }) {}

std::optional<std::string> SegmentWriter::openName() const {
    if (!open_) return std::nullopt;
    return open_->segment.name;
}

std::optional<BufferSegment> SegmentWriter::openSegment() const {
    if (!open_) return std::nullopt;
    return open_->segment;
}

std::vector<BufferSegment> SegmentWriter::ingest(std::span<const float> samples, std::optional<double> hostSeconds,
                                                 platform::Instant wallNow) {
    std::vector<BufferSegment> closed;
    if (samples.empty()) return closed;
    const auto n = static_cast<std::int64_t>(samples.size());
    const double chunkSeconds = AlwaysOnBuffer::seconds(n);

    if (run_) {
        // Between two files the expected end is the start that closeSegment left for the next one.
        const platform::Instant expectedEnd = open_ ? open_->segment.end() : run_->nextStart;
        if (RunBreak::isBreak(run_->expectedHost, hostSeconds, expectedEnd, wallNow, chunkSeconds)) {
            run_.reset();
            // A failure to finish the old file is swallowed here so that the new chunk is still
            // written.
            if (auto segment = closeSegment(false)) closed.push_back(std::move(*segment));
        }
    }
    if (!run_) {
        // The chunk's last sample is taken to arrive at wallNow, so its first lies one chunk
        // length earlier.
        const platform::Instant start = SegmentName::canonical(wallNow.advanced(-chunkSeconds));
        run_ = Run{pickRun(start), 0, start, std::nullopt};
    }

    std::int64_t written = 0;
    while (written < n) {
        if (!open_) openNext();
        // If the open segment has room for 1,000 frames and 2,500 are waiting, 1,000 fill it and
        // the rest go to the next file.
        const std::int64_t piece = std::min(AlwaysOnBuffer::segmentFrames - open_->segment.frames, n - written);
        open_->writer->append(samples.subspan(static_cast<std::size_t>(written), static_cast<std::size_t>(piece)));
        written += piece;
        // Frames are counted only after the append has returned, so a throwing write adds nothing
        // to the segment's length.
        open_->segment.frames += piece;
        framesSinceFlush_ += piece;
        if (open_->segment.frames >= AlwaysOnBuffer::segmentFrames) {
            if (auto segment = closeSegment(true)) closed.push_back(std::move(*segment));
            ++flushCount_;
        } else if (framesSinceFlush_ > AlwaysOnBuffer::flushFrames - 1) {
            open_->writer->flushHeader();
            framesSinceFlush_ = 0;
            ++flushCount_;
        }
    }
    // Without a host reading, the next chunk is judged by the wall clock alone.
    run_->expectedHost = hostSeconds ? std::optional(*hostSeconds + chunkSeconds) : std::nullopt;
    return closed;
}

std::optional<BufferSegment> SegmentWriter::close() {
    run_.reset();
    return closeSegment(false);
}

std::string SegmentWriter::pickRun(platform::Instant start) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string id = makeRun_();
        std::error_code error;
        // symlink_status does not follow links, so a dangling link also counts as a taken name. A
        // failed lookup counts as free, and after 16 taken names the next identifier is used
        // unchecked.
        if (!std::filesystem::exists(std::filesystem::symlink_status(directory_ / SegmentName::make(start, id, 0), error))) {
            return id;
        }
    }
    return makeRun_();
}

void SegmentWriter::openNext() {
    if (!run_) return;
    const platform::Instant start = SegmentName::canonical(run_->nextStart);
    std::string name = SegmentName::make(start, run_->id, run_->nextSeq);
    // The writer is made before any state changes; if that throws, nothing is open and the number
    // is not used up.
    auto writer = std::make_unique<WAVFileWriter>(directory_ / name, AlwaysOnBuffer::sampleRate);
    open_ = Open{BufferSegment{std::move(name), start, run_->id, run_->nextSeq, 0}, std::move(writer)};
    ++run_->nextSeq;
    framesSinceFlush_ = 0;
}

std::optional<BufferSegment> SegmentWriter::closeSegment(bool rethrow) {
    if (!open_) return std::nullopt;
    Open record = std::move(*open_);
    // The record is detached before finishing, so even a rethrown failure leaves no open segment
    // and the next start already set.
    open_.reset();
    framesSinceFlush_ = 0;
    if (run_) run_->nextStart = record.segment.end();
    try {
        finishFile_(*record.writer);
    } catch (...) {
        if (rethrow) throw;
    }
    // When the failure is not rethrown, the segment is still returned with the frames that were
    // appended.
    return std::move(record.segment);
}

}  // namespace voxwell::core
