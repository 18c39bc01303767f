// What starts a recording: where the audio goes, whether live text is wanted, the language, the
// sources and where separate stems go. A plain value: any thread.
#pragma once

#include <filesystem>
#include <optional>

#include "VoxwellCore/audio/CaptureSources.h"
#include "VoxwellCore/audio/CaptureStems.h"
#include "VoxwellCore/contracts/LanguageHint.h"

namespace voxwell::core {

struct RecordingRequest {
    std::filesystem::path audioURL;  // fixed when the request is made
    bool liveText = false;
    LanguageHint language = LanguageHint::automatic();
    CaptureSources sources = CaptureSources::microphone;
    std::optional<CaptureStems> stems;

    friend bool operator==(const RecordingRequest&, const RecordingRequest&) = default;
};

}  // namespace voxwell::core
