// Cleans the echo of the system audio out of a recording's microphone stem once: keeps the cleaned
// microphone as a file of its own beside the stems (the mark that the recording is done) and
// rebuilds the recording as the system stem plus the cleaned microphone. The stems themselves are
// never changed. Any thread; two calls for the same recording must not run at once.
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>
#include <variant>

#include "VoxwellCore/audio/CaptureStems.h"
#include "VoxwellCore/audio/EchoCancellerPolicy.h"
#include "VoxwellCore/audio/EchoCancellerReport.h"

namespace voxwell::core::EchoCleaning {

/// The canceller ran but no block subtracted anything; no file was changed.
struct NothingToRemove {
    EchoCancellerReport report;
    friend bool operator==(const NothingToRemove&, const NothingToRemove&) = default;
};
/// The cleaned microphone file was written and the recording replaced.
struct Cleaned {
    EchoCancellerReport report;
    friend bool operator==(const Cleaned&, const Cleaned&) = default;
};
/// The recording is not a WAV file, or it or one of its two stems is missing.
struct NoStems {
    friend bool operator==(const NoStems&, const NoStems&) = default;
};
/// The cleaned microphone file exists already.
struct AlreadyDone {
    friend bool operator==(const AlreadyDone&, const AlreadyDone&) = default;
};
using Outcome = std::variant<NothingToRemove, Cleaned, NoStems, AlreadyDone>;

/// How files are moved into place: rename(2) by default; tests put failures in.
using Rename = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

/// Cleans the recording at `audio`. Throws WAVFormatError (also unsupported("the two files have
/// different sample rates") before any cancelling when the stems' rate is not the recording's) or
/// filesystem_error, after deleting the scratch files; the recording is never missing or half written.
Outcome run(const std::filesystem::path& audio, const EchoCancellerPolicy& policy, const Rename& rename = {});

/// Deletes both scratch files of the stems, ignoring every failure.
void removeScratch(const CaptureStems& stems);

}  // namespace voxwell::core::EchoCleaning
