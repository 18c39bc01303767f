// Downloads the speech models. The app implements and drives it (the library never calls it);
// the call blocks on the caller's task and fails with SpeechModelsFetchError.
#pragma once

#include <filesystem>
#include <stop_token>

#include "VoxwellCore/contracts/SpeechModelsFetchError.h"

namespace voxwell::core {

class SpeechModelsFetcher {
public:
    virtual ~SpeechModelsFetcher() = default;

    /// Fetches the models into `directory`.
    virtual void fetch(const std::filesystem::path& directory, std::stop_token token) = 0;
};

}  // namespace voxwell::core
