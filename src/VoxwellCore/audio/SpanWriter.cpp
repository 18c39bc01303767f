/*
 * Copies each planned frame range out of its segment file into one new WAV file, in plan order.
 * The names are checked first, then a guard on the output path is armed, and it is told to keep
 * the file only once the peaks are computed. The peaks are read back from the output itself, so
 * the writer sits in an inner scope that ends before that read.
 */
#include "VoxwellCore/audio/SpanWriter.h"

#include "VoxwellCore/audio/AlwaysOnBuffer.h"
#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFrameReader.h"
#include "VoxwellCore/audio/WaveformPeaks.h"
#include "platform/Files.h"

#include <algorithm>
#include <system_error>

namespace voxwell::core {

namespace {

/// Deletes the output unless the write got to the end.
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(const std::filesystem::path& path) : path_(path) {}
    ~RemoveUnlessKept() {
        if (!kept_) (void)platform::removeFile(path_);
    }
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
    void keep() { kept_ = true; }

private:
    // A reference, so the path must outlive the guard.
    const std::filesystem::path& path_;
    bool kept_ = false;
};

}  // namespace

SpanWriter::Result SpanWriter::write(const SpanPlan& plan, const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
    for (const SpanPiece& piece : plan.pieces) {
        if (!SegmentName::parse(piece.name)) {
            throw std::filesystem::filesystem_error("not a buffer segment", from / piece.name,
                                                    std::make_error_code(std::errc::invalid_argument));
        }
    }
    // Armed after the name check, so a refused plan leaves a file already at this path alone.
    // Declared before the writer, so on an exception the writer is destroyed before the file is
    // removed.
    RemoveUnlessKept guard(to);
    Result result;
    {
        WAVFileWriter writer(to, AlwaysOnBuffer::sampleRate);
        const platform::Bytes silence(static_cast<std::size_t>(2 * AlwaysOnBuffer::joinFrames), 0);
        for (const SpanPiece& piece : plan.pieces) {
            if (piece.joinBefore) writer.appendPCM16(silence);
            const auto segment = from / piece.name;
            for (std::int64_t copied = 0; copied < piece.frameCount;) {
                // A piece of 600000 frames is read as 524288 and then 75712.
                const std::int64_t count = std::min(chunkFrames, piece.frameCount - copied);
                writer.appendPCM16(WAVFrameReader::read(segment, piece.firstFrame + copied, count));
                copied += count;
            }
        }
        result.duration = writer.finish();
    }
    result.peaks = WaveformPeaks::peaks(to, peakBins);
    guard.keep();
    return result;
}

}  // namespace voxwell::core
