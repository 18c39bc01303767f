/*
 * Turns a frame range into a byte range behind the fixed 44-byte header, checks it against the
 * file's length and reads it in one piece.
 */
#include "VoxwellCore/audio/WAVFrameReader.h"

#include "VoxwellCore/audio/WAVFormatError.h"
#include "platform/Files.h"

#include <limits>

namespace voxwell::core {

platform::Bytes WAVFrameReader::read(const std::filesystem::path& url, std::int64_t firstFrame, std::int64_t count) {
    if (count == 0) return {};
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // Keeps 44 + 2 x (firstFrame + count) within a signed 64-bit value; count is subtracted rather
    // than added, so the test itself cannot overflow.
    if (firstFrame < 0 || count < 0 || firstFrame > (most - 44) / 2 - count) throw WAVFormatError::tooShort();
    const platform::FileHandle file(url, platform::FileAccess::read);
    const auto start = static_cast<std::uint64_t>(44 + 2 * firstFrame);
    const auto wanted = static_cast<std::uint64_t>(2 * count);
    // The size first, so that a huge count for a small file costs no huge buffer.
    const std::uint64_t size = file.size();
    // Comparing with start first keeps the unsigned subtraction from wrapping.
    if (size < start || size - start < wanted) throw WAVFormatError::tooShort();
    platform::Bytes bytes(wanted);
    if (file.readAt(start, bytes) < wanted) throw WAVFormatError::tooShort();
    return bytes;
}

}  // namespace voxwell::core
