/*
 * Serialises access to one segment writer and stops recording when the disk runs low. A chunk
 * passes through ingest to the writer under the mutex, and free space is looked up only when that
 * chunk caused a flush. Both failure paths end the run, close the open segment and then throw, so
 * the caller learns of the stop from the exception.
 */
#include "VoxwellCore/audio/BufferRecorder.h"

#include "VoxwellCore/audio/AlwaysOnBuffer.h"
#include "VoxwellCore/audio/BufferRecorderError.h"
#include "VoxwellCore/audio/SegmentName.h"
#include "platform/Files.h"

namespace voxwell::core {

// directory_ is copied before the parameter is moved into writer_. This relies on directory_ being
// declared ahead of writer_, since members are initialised in declaration order.
BufferRecorder::BufferRecorder(std::filesystem::path directory, FreeBytes freeBytes, SegmentWriter::MakeRun makeRun)
    : directory_(directory), writer_(std::move(directory), std::move(makeRun)), freeBytes_(std::move(freeBytes)) {}

std::optional<std::string> BufferRecorder::openName() const {
    const std::lock_guard lock(mutex_);
    return writer_.openName();
}

std::optional<BufferSegment> BufferRecorder::openSegment() const {
    const std::lock_guard lock(mutex_);
    return writer_.openSegment();
}

std::vector<BufferSegment> BufferRecorder::ingest(std::span<const float> samples, std::optional<double> hostSeconds,
                                                  platform::Instant wallNow) {
    const std::lock_guard lock(mutex_);
    // Taken before writing, so that a change afterwards shows this chunk caused at least one
    // flush.
    const std::int64_t flushes = writer_.flushCount();
    std::vector<BufferSegment> closed;
    try {
        closed = writer_.ingest(samples, hostSeconds, wallNow);
    } catch (...) {
        // The run is ended and the segment closed before the rethrow, while the lock is still
        // held, so no other thread can see the writer half stopped.
        writer_.endRun();
        (void)writer_.closeSegment(false);
        throw;
    }
    if (writer_.flushCount() != flushes) {
        const auto free = freeBytes_ ? freeBytes_(directory_) : std::nullopt;
        // An empty freeBytes_ or an unknown amount skips the check and recording goes on. Exactly
        // hardFloorBytes free is still enough.
        if (free && *free < AlwaysOnBuffer::hardFloorBytes) {
            writer_.endRun();
            (void)writer_.closeSegment(false);
            throw BufferRecorderError::lowStorage();
        }
    }
    return closed;
}

std::optional<BufferSegment> BufferRecorder::roll() {
    const std::lock_guard lock(mutex_);
    return writer_.close();
}

void BufferRecorder::setFinishFile(SegmentWriter::FinishFile finishFile) {
    const std::lock_guard lock(mutex_);
    writer_.setFinishFile(std::move(finishFile));
}

std::optional<std::int64_t> BufferRecorder::volumeFreeBytes(const std::filesystem::path& location) {
    return platform::availableBytes(location);
}

// Hands over the function itself; no run name is made here.
SegmentWriter::MakeRun BufferRecorder::defaultMakeRun() { return SegmentName::randomRun; }

}  // namespace voxwell::core
