// The result of a finished recording: the audio file, its length, the marked times, the waveform
// peaks and how it was captured. A plain value: any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "VoxwellCore/audio/CaptureDetail.h"
#include "VoxwellCore/audio/CaptureStems.h"

namespace voxwell::core {

struct CapturedAudio {
    std::filesystem::path url;
    double duration = 0;        // seconds
    std::vector<double> marks;  // seconds
    std::vector<float> peaks;
    std::optional<CaptureDetail> detail;
    std::optional<CaptureStems> stems;

    friend bool operator==(const CapturedAudio&, const CapturedAudio&) = default;
};

}  // namespace voxwell::core
