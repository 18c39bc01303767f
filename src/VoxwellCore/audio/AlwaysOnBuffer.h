// The constants of the always-on buffer: one-minute 16 kHz mono segment files that keep the last
// hour of captured audio, and the limits of saving from them. Constants only; any thread.
#pragma once

#include <cstdint>

namespace voxwell::core::AlwaysOnBuffer {

inline constexpr std::int64_t sampleRate = 16000;
inline constexpr std::int64_t segmentFrames = 960000;
inline constexpr std::int64_t flushFrames = 80000;
inline constexpr double window = 3600.0;
inline constexpr double futureTolerance = 300.0;
inline constexpr std::int64_t joinFrames = 8000;
inline constexpr double joinGapThreshold = 1.0;
inline constexpr double minSaveAudio = 3.0;
inline constexpr double keepPartAudio = 10800.0;
inline constexpr double keepPartGap = 3600.0;
inline constexpr std::int64_t hardFloorBytes = 150000000;
inline constexpr std::int64_t headerBytes = 44;

/// A frame count in seconds at the buffer's rate.
inline constexpr double seconds(std::int64_t frames) { return static_cast<double>(frames) / 16000.0; }

}  // namespace voxwell::core::AlwaysOnBuffer
