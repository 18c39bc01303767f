// Writes a planned span of the always-on buffer as one standalone 16 kHz WAV recording, with
// 0.5 s of silence at each join, and returns its duration and waveform peaks. Never leaves a
// partial file: on any failure the output is deleted. Stateless; any thread.
#pragma once

#include "VoxwellCore/audio/SpanPlan.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace voxwell::core::SpanWriter {

inline constexpr std::int64_t peakBins = 200;
/// At most this many frames (1 MiB of audio) are held at a time, whatever the plan's length.
inline constexpr std::int64_t chunkFrames = 0x80000;

struct Result {
    double duration = 0;
    std::vector<float> peaks;
};

/// Copies the plan's pieces out of the segment files in `from` into `to`. A piece whose name is
/// no segment name is refused before anything is written (filesystem_error, invalid argument), so
/// no plan reaches outside the buffer folder. Other failures pass on unchanged (the file system's
/// errors, WAVFormatError::tooShort for a segment shorter than planned).
Result write(const SpanPlan& plan, const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace voxwell::core::SpanWriter
