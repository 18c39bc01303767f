// CRC-32 of ISO 3309 / ITU-T V.42 (the checksum ZIP entries carry), over zlib.
// Pure function; any thread.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"

namespace voxwell::platform {

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final complement);
// 0 for empty data.
std::uint32_t crc32(ByteView data);

}  // namespace voxwell::platform
