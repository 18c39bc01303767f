/*
 * Reduces a file's samples to one maximum magnitude per bucket, and refits such a list to another
 * length. The layout comes from WAVHeaderInfo::read; the file is then opened again and streamed in
 * chunks, while the current bucket moves forward only and carries over from one chunk to the next.
 * Magnitudes stay integers until the end, when they are scaled to floats. Resampling works on the
 * finished list alone and touches no file.
 */
#include "VoxwellCore/audio/WaveformPeaks.h"

#include "VoxwellCore/audio/WAVHeaderInfo.h"
#include "platform/Bytes.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>

namespace voxwell::core {

namespace {

__extension__ using UInt128 = unsigned __int128;

constexpr std::int64_t chunkFrames = 65536;

// k T / bins in 128 bits: k T overflows 64 bits for long files and many bins. All three are >= 0.
std::int64_t floorOfProduct(std::int64_t k, std::int64_t total, std::int64_t bins) {
    return static_cast<std::int64_t>(static_cast<UInt128>(k) * static_cast<UInt128>(total) /
                                     static_cast<UInt128>(bins));
}

/// ceil(k T / bins).
std::int64_t bucketStart(std::int64_t k, std::int64_t total, std::int64_t bins) {
    // Adding divisor - 1 before dividing rounds up. For 10 frames in 4 bins the starts are 0, 3, 5
    // and 8, and the last end is 10, so neighbouring buckets meet without gap or overlap.
    const auto product = static_cast<UInt128>(k) * static_cast<UInt128>(total);
    const auto divisor = static_cast<UInt128>(bins);
    return static_cast<std::int64_t>((product + divisor - 1) / divisor);
}

}  // namespace

std::vector<float> WaveformPeaks::peaks(const std::filesystem::path& url, std::int64_t bins) {
    if (bins < 1) return {};
    const WAVHeaderInfo info = WAVHeaderInfo::read(url);
    std::vector<float> result(static_cast<std::size_t>(bins), 0.0f);
    // Keeps bytesPerFrame at 1 or more, as it is a divisor below.
    if (info.channels * info.bitsPerSample < 8) return result;
    const std::int64_t bytesPerFrame = info.channels * info.bitsPerSample / 8;
    const std::int64_t total = info.dataBytes / bytesPerFrame;
    if (total < 1) return result;

    const platform::FileHandle file(url, platform::FileAccess::read);
    std::vector<std::int32_t> peak(static_cast<std::size_t>(bins), 0);
    std::int64_t bucket = 0;
    std::int64_t bucketEnd = bucketStart(1, total, bins);
    std::int64_t done = 0;
    platform::Bytes chunk;
    while (done < total) {
        const std::int64_t asked = std::min(chunkFrames, total - done);
        chunk.resize(static_cast<std::size_t>(asked * bytesPerFrame));
        const auto got = static_cast<std::int64_t>(
            file.readAt(static_cast<std::uint64_t>(info.dataOffset + done * bytesPerFrame), chunk));
        const std::int64_t frames = got / bytesPerFrame;
        // Frame by frame in spirit, but a bucket's whole stretch of the chunk at once, so that
        // the inner loop is a plain maximum the compiler can vectorise.
        std::int64_t frame = 0;
        while (frame < frames) {
            const std::int64_t index = done + frame;
            // A loop rather than a single step, because buckets can be empty when bins outnumber
            // frames: 2 frames in 4 bins start at 0, 1, 1 and 2, so frame 1 passes over bucket 1,
            // whose peak stays 0.
            while (index >= bucketEnd && bucket < bins - 1) {
                ++bucket;
                bucketEnd = bucketStart(bucket + 1, total, bins);
            }
            // At least 1, since index now lies below bucketEnd or the last bucket takes all that
            // is left; the loop therefore always advances.
            const std::int64_t stretch =
                bucket == bins - 1 ? frames - frame : std::min(frames - frame, bucketEnd - index);
            const std::uint8_t* at = chunk.data() + frame * bytesPerFrame;
            const std::int64_t samples = stretch * info.channels;
            std::int32_t highest = peak[static_cast<std::size_t>(bucket)];
            for (std::int64_t i = 0; i < samples; ++i) {
                // The low byte comes first; the cast to a signed type then restores the sign, so
                // bytes 00 80 give -32768.
                const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(at[2 * i] | at[2 * i + 1] << 8));
                // Widened before negating, since 32768 does not fit in 16 bits.
                const std::int32_t magnitude = sample < 0 ? -std::int32_t{sample} : std::int32_t{sample};
                highest = std::max(highest, magnitude);
            }
            peak[static_cast<std::size_t>(bucket)] = highest;
            frame += stretch;
        }
        done += frames;
        // A short read ends the scan without an error; buckets not reached keep 0.
        if (got == 0 || frames < asked) break;
    }
    for (std::size_t k = 0; k < result.size(); ++k) {
        // A magnitude of 32768 would give slightly more than 1, hence the cap.
        result[k] = std::min(static_cast<float>(peak[k]) / 32767.0f, 1.0f);
    }
    return result;
}

std::vector<float> WaveformPeaks::resample(const std::vector<float>& peaks, std::int64_t count) {
    if (count < 1) return {};
    const auto m = static_cast<std::int64_t>(peaks.size());
    if (m == 0) return std::vector<float>(static_cast<std::size_t>(count), 0.0f);
    if (count == m) return peaks;
    std::vector<float> result(static_cast<std::size_t>(count));
    if (count < m) {
        for (std::int64_t i = 0; i < count; ++i) {
            // Shrinking 5 peaks to 2 takes the largest of peaks 0 to 1, then of peaks 2 to 4, so
            // no peak is lost.
            const std::int64_t lo = floorOfProduct(i, m, count);
            const std::int64_t hi = std::max(lo + 1, floorOfProduct(i + 1, m, count));
            float best = peaks[static_cast<std::size_t>(lo)];
            for (std::int64_t j = lo + 1; j < hi; ++j) {
                if (peaks[static_cast<std::size_t>(j)] > best) best = peaks[static_cast<std::size_t>(j)];
            }
            result[static_cast<std::size_t>(i)] = best;
        }
        return result;
    }
    // A single peak has no neighbour to draw a line to; m - 2 below would be -1.
    if (m == 1) return std::vector<float>(static_cast<std::size_t>(count), peaks[0]);
    for (std::int64_t i = 0; i < count; ++i) {
        // First and last values land on the first and last peaks. Growing 3 peaks to 5 steps by
        // 0.5: i = 3 lies at 1.5, halfway between peaks 1 and 2. At i = 4 the position is 2, and
        // capping j at 1 gives a fraction of 1, which yields peak 2 without reading past the end.
        const double pos = static_cast<double>(m - 1) / static_cast<double>(count - 1) * static_cast<double>(i);
        const std::int64_t j = std::min(m - 2, static_cast<std::int64_t>(std::floor(pos)));
        const float low = peaks[static_cast<std::size_t>(j)];
        const float high = peaks[static_cast<std::size_t>(j + 1)];
        result[static_cast<std::size_t>(i)] = low + (high - low) * static_cast<float>(pos - static_cast<double>(j));
    }
    return result;
}

}  // namespace voxwell::core
