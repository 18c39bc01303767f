/*
 * Builds a ZIP archive in memory, with each entry stored uncompressed and stamped with the same
 * date. One pass over the entries fills two buffers, one with local headers and file data, the
 * other with the matching central directory records. The buffers are then joined and closed with
 * the end record. Counts, lengths and offsets that do not fit their 16-bit or 32-bit fields throw
 * ZipLimitError instead of being cut short.
 */
#include "VoxwellMCP/service/StoredZip.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/Crc32.h"

namespace voxwell::mcp {

namespace {

// The defaults are midnight on 1 January 1980, the earliest date the DOS format can hold.
struct CalendarFields {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// A date the calendar cannot place (not finite, beyond time_t or beyond what localtime
// represents) gives no fields, so every component takes its default.
CalendarFields localFields(platform::Instant date) {
    CalendarFields fields;
    // Rounds down also before 1970: -0.5 becomes -1, where a plain cast would give 0.
    const double seconds = std::floor(date.secondsSince1970);
    // ±2^53 s is far beyond any year struct tm holds, and exactly representable.
    constexpr double limit = 9007199254740992.0;
    // Comes before the cast because converting a NaN or an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(seconds) || seconds <= -limit || seconds >= limit) return fields;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // DOS timestamps carry no time zone, so local time is used. The result goes into the caller's
    // own tm, so threads do not share a buffer.
    if (localtime_r(&t, &tm) == nullptr) return fields;
    fields.year = tm.tm_year + 1900;
    fields.month = tm.tm_mon + 1;
    fields.day = tm.tm_mday;
    fields.hour = tm.tm_hour;
    fields.minute = tm.tm_min;
    fields.second = tm.tm_sec;
    return fields;
}

// 65535 still passes; 65536 throws with what as the message.
std::uint16_t checked16(std::size_t value, const char* what) {
    if (value > std::numeric_limits<std::uint16_t>::max()) throw ZipLimitError(what);
    return static_cast<std::uint16_t>(value);
}

std::uint32_t checked32(std::size_t value, const char* what) {
    if (value > std::numeric_limits<std::uint32_t>::max()) throw ZipLimitError(what);
    return static_cast<std::uint32_t>(value);
}

constexpr std::uint16_t versionNeeded = 10;
// The low byte is the version times ten, 0x1E being 30. The high byte names Unix, which tells
// readers to take the file mode from the high half of the external attributes.
constexpr std::uint16_t versionMadeBy = 0x031E;         // 3.0, Unix
constexpr std::uint32_t regularFileRWRR = 0x81A40000;  // S_IFREG | 0644 in the high half

}  // namespace

// Written byte by byte, so the order does not depend on the machine: 0x031E goes out as 1E 03.
void appendLE16(platform::Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendLE32(platform::Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

std::uint32_t zipCRC32(platform::ByteView data) { return platform::crc32(data); }

// Packs the date into the high half and the time into the low half. 17 May 2024, 13:45:31 gives
// 44*512 + 5*32 + 17 = 22705 and 13*2048 + 45*32 + 15 = 28079; the odd second is lost, as the
// format counts in twos.
std::uint32_t dosDateTime(platform::Instant date) {
    const CalendarFields f = localFields(date);
    // The year has seven bits, so years outside 1980 to 2107 move to the nearer end.
    const int year = std::clamp(f.year - 1980, 0, 127);
    const auto time = static_cast<std::uint32_t>(f.hour * 2048 + f.minute * 32 + f.second / 2);
    const auto day = static_cast<std::uint32_t>(year * 512 + f.month * 32 + f.day);
    return (day << 16) | (time & 0xFFFF);
}

platform::Bytes storedZip(const std::vector<ZipEntry>& entries, platform::Instant date) {
    const std::uint16_t count = checked16(entries.size(), "too many ZIP entries");
    const std::uint32_t stamp = dosDateTime(date);
    const auto time = static_cast<std::uint16_t>(stamp & 0xFFFF);
    const auto day = static_cast<std::uint16_t>(stamp >> 16);

    platform::Bytes local;
    platform::Bytes central;
    for (const ZipEntry& entry : entries) {
        const std::uint16_t nameLength = checked16(entry.name.size(), "ZIP entry name too long");
        const std::uint32_t size = checked32(entry.data.size(), "ZIP entry too large");
        const std::uint32_t crc = zipCRC32(entry.data);
        // Taken before this entry's header is appended. The local buffer later opens the archive,
        // so a position in it is also the archive position: a first entry with a 5-byte name and 3
        // data bytes takes 30 + 5 + 3 bytes, putting the second at 38.
        const std::uint32_t offset = checked32(local.size(), "ZIP archive too large");
        const platform::ByteView name = platform::asBytes(entry.name);

        appendLE32(local, 0x04034B50);
        appendLE16(local, versionNeeded);
        appendLE16(local, 0);  // flags: no data descriptor, no UTF-8 flag
        appendLE16(local, 0);  // stored
        appendLE16(local, time);
        appendLE16(local, day);
        appendLE32(local, crc);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        appendLE32(local, size);
        appendLE32(local, size);
        appendLE16(local, nameLength);
        appendLE16(local, 0);
        local.insert(local.end(), name.begin(), name.end());
        local.insert(local.end(), entry.data.begin(), entry.data.end());

        // Repeats the local header's values, which must agree, and adds the offset at which
        // readers find that header.
        appendLE32(central, 0x02014B50);
        appendLE16(central, versionMadeBy);
        appendLE16(central, versionNeeded);
        appendLE16(central, 0);
        appendLE16(central, 0);
        appendLE16(central, time);
        appendLE16(central, day);
        appendLE32(central, crc);
        appendLE32(central, size);
        appendLE32(central, size);
        appendLE16(central, nameLength);
        appendLE16(central, 0);  // extra
        appendLE16(central, 0);  // comment
        appendLE16(central, 0);  // disk
        appendLE16(central, 0);  // internal attributes
        appendLE32(central, regularFileRWRR);
        appendLE32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }

    // Both sizes must be read before the move below empties local.
    const std::uint32_t centralOffset = checked32(local.size(), "ZIP archive too large");
    const std::uint32_t centralSize = checked32(central.size(), "ZIP archive too large");
    platform::Bytes archive = std::move(local);
    archive.insert(archive.end(), central.begin(), central.end());
    appendLE32(archive, 0x06054B50);
    appendLE16(archive, 0);
    appendLE16(archive, 0);
    // Entries on this disk and in total, the same for an archive in one piece. With no entries,
    // the archive is just this 22-byte end record.
    appendLE16(archive, count);
    appendLE16(archive, count);
    appendLE32(archive, centralSize);
    appendLE32(archive, centralOffset);
    appendLE16(archive, 0);
    return archive;
}

}  // namespace voxwell::mcp
