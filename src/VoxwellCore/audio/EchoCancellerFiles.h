// The echo canceller over WAV files that may be hours long, streamed in chunks with context on
// both sides, and the mix of two WAV files. Each call opens and closes its own files; calls share
// nothing and may run on different threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "VoxwellCore/audio/EchoCancellerPolicy.h"
#include "VoxwellCore/audio/EchoCancellerReport.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"

namespace voxwell::core::EchoCanceller {

/// Whole frames of the data chunk: dataBytes / (channels × bits / 8); 0 below 8 bits a frame.
std::int64_t totalFrames(const WAVHeaderInfo& info);

/// Throws WAVFormatError::unsupported("the two files have different sample rates") unless the two
/// headers have one sample rate.
void requireOneRate(const WAVHeaderInfo& first, const WAVHeaderInfo& second);

/// Writes the microphone file with the reference file's echo removed to `to`, cleaning in chunks
/// of about `stretchSeconds`, and reports over the whole file. Throws WAVFormatError (also
/// unsupported("the two files have different sample rates"), before `to` is made, and tooShort when
/// a file delivers fewer frames than its header promised) or filesystem_error; a failure leaves a
/// partial `to` behind for the caller to delete.
EchoCancellerReport clean(const std::filesystem::path& microphoneWAV, const std::filesystem::path& referenceWAV,
                          const std::filesystem::path& to, const EchoCancellerPolicy& policy, double stretchSeconds);

/// Writes `frames` frames of the two files' sum, clipped to full scale, to `to`; a file that ends
/// early adds nothing from there on. Throws as `clean` does.
void mix(const std::filesystem::path& first, const std::filesystem::path& second, std::int64_t frames,
         const std::filesystem::path& to);

/// Up to `count` frames from `startFrame` of a file whose header is `info`, the first channel of
/// each as sample / 32768; fewer when the file ends first. Throws filesystem_error.
std::vector<float> readFrames(const std::filesystem::path& url, const WAVHeaderInfo& info, std::int64_t startFrame,
                              std::int64_t count);

}  // namespace voxwell::core::EchoCanceller
