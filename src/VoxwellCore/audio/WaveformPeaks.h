// Condenses a 16-bit PCM WAV file into peak values in 0 ... 1 for waveform display, and fits a
// peak list to a display width. Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace voxwell::core {

namespace WaveformPeaks {

/// `bins` peaks of the file's samples (all channels), streamed 65,536 frames at a time; bucket k
/// covers frames ceil(k T / bins) up to ceil((k + 1) T / bins). Fewer than 1 bin gives nothing
/// without opening the file. Throws what WAVHeaderInfo::read throws.
std::vector<float> peaks(const std::filesystem::path& url, std::int64_t bins);

/// The peaks at `count` values: the largest of each stretch when shrinking, straight lines between
/// them when growing.
std::vector<float> resample(const std::vector<float>& peaks, std::int64_t count);

}  // namespace WaveformPeaks

}  // namespace voxwell::core
