/*
 * Streams WAV files through the in-memory canceller and through a two-file mixer, holding one
 * stretch at a time. clean reads each chunk with context on both sides, has process analyse the
 * whole piece, but writes and tallies only the chunk itself. Chunk and context are whole numbers
 * of hops, so the pieces start on one common grid of hops. Both functions read through readFrames,
 * which returns fewer samples when a file ends, and each caller decides what a short read means.
 */
#include "VoxwellCore/audio/EchoCancellerFiles.h"

#include <algorithm>
#include <cmath>

#include "VoxwellCore/audio/EchoCanceller.h"
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "platform/Files.h"
#include "platform/Saturating.h"

namespace voxwell::core::EchoCanceller {
namespace {

using platform::saturatingAdd;
using platform::saturatingInt;
using platform::saturatingMultiply;

// Gives 0 for frames under 8 bits, so callers test for that before dividing by it.
std::int64_t bytesPerFrame(const WAVHeaderInfo& info) { return (info.channels * info.bitsPerSample) / 8; }

/// hop × max(1, ⌈seconds × rate / hop⌉): a whole number of hops, saturating instead of overflowing.
std::int64_t wholeHops(double seconds, std::int64_t rate, std::int64_t hop) {
    const double hops = std::ceil(seconds * static_cast<double>(rate) / static_cast<double>(hop));
    return saturatingMultiply(hop, std::max<std::int64_t>(1, saturatingInt(hops)));
}

}  // namespace

void requireOneRate(const WAVHeaderInfo& first, const WAVHeaderInfo& second) {
    if (first.sampleRate != second.sampleRate) {
        throw WAVFormatError::unsupported("the two files have different sample rates");
    }
}

std::int64_t totalFrames(const WAVHeaderInfo& info) {
    if (info.channels * info.bitsPerSample < 8) return 0;
    return info.dataBytes / bytesPerFrame(info);
}

std::vector<float> readFrames(const std::filesystem::path& url, const WAVHeaderInfo& info, std::int64_t startFrame,
                              std::int64_t count) {
    const std::int64_t total = totalFrames(info);
    if (count < 1 || info.channels * info.bitsPerSample < 8 || startFrame < 0 || startFrame >= total) return {};
    const std::int64_t frameBytes = bytesPerFrame(info);
    const platform::FileHandle file(url, platform::FileAccess::read);
    // Taking the smaller count before multiplying keeps the size within the data chunk, however
    // large count is.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(total - startFrame, count) * frameBytes));
    const std::size_t got = file.readAt(static_cast<std::uint64_t>(info.dataOffset + startFrame * frameBytes), bytes);
    // The division drops an incomplete frame at the end of a short read.
    std::vector<float> samples(got / static_cast<std::size_t>(frameBytes));
    for (std::size_t f = 0; f < samples.size(); ++f) {
        const std::uint8_t* at = bytes.data() + f * static_cast<std::size_t>(frameBytes);
        // Takes the frame's first two bytes as a signed 16-bit sample and steps over the other
        // channels; -16384 becomes -0.5.
        samples[f] = static_cast<float>(static_cast<std::int16_t>(wavbytes::uint16At(at))) / 32768.0f;
    }
    return samples;
}

EchoCancellerReport clean(const std::filesystem::path& microphoneWAV, const std::filesystem::path& referenceWAV,
                          const std::filesystem::path& to, const EchoCancellerPolicy& policy, double stretchSeconds) {
    const WAVHeaderInfo micInfo = WAVHeaderInfo::read(microphoneWAV);
    const WAVHeaderInfo referenceInfo = WAVHeaderInfo::read(referenceWAV);
    requireOneRate(micInfo, referenceInfo);
    const std::int64_t rate = micInfo.sampleRate;
    const std::int64_t hop =
        std::max<std::int64_t>(1, platform::saturatingRound(policy.hopSeconds * static_cast<double>(rate)));
    const std::int64_t chunk = wholeHops(stretchSeconds, rate, hop);
    // A neighbour may start neighbourSeconds away and lasts blockSeconds, so this much context
    // lets it be read whole. The defaults need 19 s, which at a 2 s hop rounds up to 10 hops, or
    // 20 s.
    const std::int64_t context = wholeHops(policy.neighbourSeconds + policy.blockSeconds, rate, hop);

    WAVFileWriter writer(to, rate);
    const std::int64_t micTotal = totalFrames(micInfo);
    const std::int64_t referenceTotal = totalFrames(referenceInfo);
    Tally tally;
    for (std::int64_t a = 0; a < micTotal;) {
        const std::int64_t b = std::min(saturatingAdd(a, chunk), micTotal);
        // With 60 s chunks at 48000 Hz and the default policy, the second chunk is 2880000 to
        // 5760000 and the piece read is 1920000 to 6720000, cut short where the microphone file
        // ends.
        const std::int64_t readStart = std::max<std::int64_t>(0, a - context);
        const std::int64_t readEnd = std::min(saturatingAdd(b, context), micTotal);
        const auto mic = readFrames(microphoneWAV, micInfo, readStart, readEnd - readStart);
        // A reference that ends early gives a shorter or empty vector; process then leaves the
        // microphone samples beyond it unchanged.
        const auto reference = readFrames(referenceWAV, referenceInfo, readStart,
                                          std::max<std::int64_t>(0, std::min(readEnd, referenceTotal) - readStart));
        // A file that shrank since its header was read: never take samples past what came back.
        if (static_cast<std::int64_t>(mic.size()) < readEnd - readStart) throw WAVFormatError::tooShort();
        // The chunk's bounds are passed relative to the piece, so blocks that start in the context
        // help the analysis but are tallied only with the chunk they start in.
        const auto run = process(mic, reference, rate, policy, a - readStart, b - readStart, false);
        // The cleaned signal is as long as mic, so the length check above keeps this range inside
        // it.
        writer.append(std::span<const float>(run.cleaned).subspan(static_cast<std::size_t>(a - readStart),
                                                                  static_cast<std::size_t>(b - a)));
        tally += run.tally;
        a = b;
    }
    writer.finish();
    return makeReport(tally, rate);
}

void mix(const std::filesystem::path& first, const std::filesystem::path& second, std::int64_t frames,
         const std::filesystem::path& to) {
    const WAVHeaderInfo firstInfo = WAVHeaderInfo::read(first);
    const WAVHeaderInfo secondInfo = WAVHeaderInfo::read(second);
    requireOneRate(firstInfo, secondInfo);
    WAVFileWriter writer(to, firstInfo.sampleRate);
    const std::int64_t piece = saturatingMultiply(firstInfo.sampleRate, 30);
    std::vector<float> buffer;
    for (std::int64_t g = 0; g < frames;) {
        const std::int64_t n = std::min(frames - g, piece);
        buffer.assign(static_cast<std::size_t>(n), 0.0f);
        for (const auto* file : {&first, &second}) {
            // Compares addresses, not paths, so each file gets its own header even when both paths
            // are equal.
            const WAVHeaderInfo& info = file == &first ? firstInfo : secondInfo;
            // Becomes 0 once the file has ended before g; readFrames then returns nothing and the
            // zeros in the buffer stand for silence.
            const std::int64_t available = std::max<std::int64_t>(0, std::min(saturatingAdd(g, n), totalFrames(info)) - g);
            const auto values = readFrames(*file, info, g, available);
            for (std::size_t i = 0; i < values.size() && i < buffer.size(); ++i) buffer[i] += values[i];
        }
        // The sum of two full-scale signals can reach 2, so 0.7 + 0.6 = 1.3 is written as 1.0.
        for (float& v : buffer) v = std::clamp(v, -1.0f, 1.0f);
        writer.append(buffer);
        g += n;
    }
    writer.finish();
}

}  // namespace voxwell::core::EchoCanceller
