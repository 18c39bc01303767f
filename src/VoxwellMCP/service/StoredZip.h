// A minimal ZIP writer for uncompressed ("stored") entries, enough for the Claude Desktop
// extension bundle: CRC-32, MS-DOS dates, classic (non-ZIP64) records only.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Instant.h"

namespace voxwell::mcp {

struct ZipEntry {
    std::string name;       // UTF-8, no terminator
    platform::Bytes data;
};

// Thrown when the entries do not fit the classic ZIP fields (more than 65535 entries, a name
// over 65535 bytes, or 4 GiB of data); the bundle never comes near these.
struct ZipLimitError : std::length_error {
    using std::length_error::length_error;
};

void appendLE16(platform::Bytes& out, std::uint16_t value);
void appendLE32(platform::Bytes& out, std::uint32_t value);

std::uint32_t zipCRC32(platform::ByteView data);

// The date in the high 16 bits, the time in the low 16, from the date's Gregorian calendar fields
// in the system's current time zone (years clamped to 1980...2107).
std::uint32_t dosDateTime(platform::Instant date);

// Every local header with its name and data, then the central directory, then the end record.
platform::Bytes storedZip(const std::vector<ZipEntry>& entries, platform::Instant date);

}  // namespace voxwell::mcp
