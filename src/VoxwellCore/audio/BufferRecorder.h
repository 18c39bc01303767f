// The always-on recorder: every captured microphone chunk goes through `ingest` into the buffer's
// segment files; it stops with lowStorage when free space falls below the floor. An actor: one
// mutex held for each whole operation (file writing included), so any thread may call it.
#pragma once

#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/SegmentWriter.h"
#include "platform/Instant.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace voxwell::core {

class BufferRecorder {
public:
    /// Free bytes of the volume holding a location, none when unknown; callable from any thread.
    using FreeBytes = std::function<std::optional<std::int64_t>(const std::filesystem::path&)>;

    BufferRecorder(std::filesystem::path directory, FreeBytes freeBytes = volumeFreeBytes,
                   SegmentWriter::MakeRun makeRun = defaultMakeRun());

    std::optional<std::string> openName() const;
    std::optional<BufferSegment> openSegment() const;
    /// Writes the chunk; returns the segments it closed. On any failure (the writer's errors, or
    /// BufferRecorderError::lowStorage after a flush) the run is ended and the open segment closed
    /// first, so no run stays open.
    std::vector<BufferSegment> ingest(std::span<const float> samples, std::optional<double> hostSeconds,
                                      platform::Instant wallNow);
    /// End the run and close the open segment (errors finishing it ignored); the closed segment.
    std::optional<BufferSegment> breakRun() { return roll(); }
    std::optional<BufferSegment> roll();
    std::optional<BufferSegment> close() { return roll(); }

    /// Readable without waiting for the recorder.
    const std::filesystem::path& directory() const noexcept { return directory_; }

    /// statvfs's space for unprivileged writers.
    static std::optional<std::int64_t> volumeFreeBytes(const std::filesystem::path& location);
    static SegmentWriter::MakeRun defaultMakeRun();

    /// Replaces how segment files are finished (a test seam).
    void setFinishFile(SegmentWriter::FinishFile finishFile);

private:
    const std::filesystem::path directory_;
    mutable std::mutex mutex_;
    SegmentWriter writer_;
    FreeBytes freeBytes_;
};

}  // namespace voxwell::core
