// Mends a WAV file left behind by an unclean stop: size fields never brought up to date, or a
// header still all zeros. Stateless; any thread, but never on a file a writer still appends to.
#pragma once

#include "platform/Bytes.h"

#include <cstdint>
#include <filesystem>

namespace voxwell::core {

namespace WAVRepair {

/// Rewrites both size fields for the file's whole even length (saturated at 0xFFFFFFFF past 4 GiB),
/// drops a trailing half sample, syncs, and returns the duration in seconds. An all-zero header
/// becomes a 16,000 Hz one. Throws WAVFormatError (file untouched) or filesystem_error.
double repairHeader(const std::filesystem::path& url);

/// The sample rate of a canonical mono 16-bit PCM header of exactly 44 bytes; throws WAVFormatError.
std::int64_t checkCanonicalHeader(platform::ByteView header);

}  // namespace WAVRepair

}  // namespace voxwell::core
