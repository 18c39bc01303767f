#include "platform/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace voxwell::platform {

std::uint32_t crc32(ByteView data) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const Bytef* p = data.data();
    std::size_t left = data.size();
    // zlib takes the length as uInt; feed larger inputs in pieces.
    while (left > 0) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace voxwell::platform
