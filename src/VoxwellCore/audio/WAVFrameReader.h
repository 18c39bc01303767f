// Raw frames of a file this system wrote (canonical 44-byte header, mono 16-bit), read without
// parsing the header. Stateless; any thread.
#pragma once

#include "platform/Bytes.h"

#include <cstdint>
#include <filesystem>

namespace voxwell::core {

namespace WAVFrameReader {

/// The 2 x count bytes of frames firstFrame ... firstFrame + count - 1, from byte 44 + 2 x firstFrame.
/// Count 0 gives nothing without opening the file. Throws WAVFormatError::tooShort when fewer bytes
/// are there (also for a negative frame or count, or a position beyond 64 bits), else filesystem_error.
platform::Bytes read(const std::filesystem::path& url, std::int64_t firstFrame, std::int64_t count);

}  // namespace WAVFrameReader

}  // namespace voxwell::core
