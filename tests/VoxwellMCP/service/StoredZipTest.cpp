/*
 * Checks the bytes of a stored (uncompressed) ZIP archive, its CRC-32 and its DOS timestamps
 * against worked-out values. The layout test reads fields at fixed offsets through small
 * little-endian readers, once the total size is known to fit. The fixture sets the process's time
 * zone to UTC before a test and puts the old one back afterwards, so the expected times hold on a
 * machine in another zone.
 */
#include "VoxwellMCP/service/StoredZip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using voxwell::mcp::dosDateTime;
using voxwell::mcp::storedZip;
using voxwell::mcp::zipCRC32;
using voxwell::platform::Bytes;
using voxwell::platform::Instant;
using voxwell::platform::toBytes;

namespace {

// The DOS fields come from the system's current time zone; pin it for the test.
class StoredZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied before setenv, which may invalidate getenv's pointer. The separate
        // flag tells an unset TZ from an empty one, which TearDown must restore differently.
        const char* tz = std::getenv("TZ");
        if (tz) savedTZ_ = tz;
        hadTZ_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTZ_) setenv("TZ", savedTZ_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string savedTZ_;
    bool hadTZ_ = false;
};

std::uint32_t le32(const Bytes& b, std::size_t at) {
    // Widening first keeps the shift by 24 out of signed int, which the byte 0x81 of 0x81A40000
    // would overflow.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

TEST_F(StoredZipTest, EmptyArchiveIsTheBareEndRecord) {
    const Bytes zip = storedZip({}, Instant{0});
    Bytes expected{0x50, 0x4B, 0x05, 0x06};
    expected.resize(22, 0);
    EXPECT_EQ(zip, expected);
}

TEST_F(StoredZipTest, OneEntryLayout) {
    const Bytes zip = storedZip({{"a", toBytes("abc")}}, Instant{1709647629});  // 2024-03-05 14:07:09 UTC
    // 30 + 1 + 3 bytes of local header, name and data, 46 + 1 of central record, 22 of end record.
    ASSERT_EQ(zip.size(), 103u);
    EXPECT_EQ(le32(zip, 0), 0x04034B50u);
    EXPECT_EQ(le16(zip, 4), 10);
    // 14:07:09 is 14 << 11 | 7 << 5 | 9 / 2 = 0x70E4; the date below is 44 << 9 | 3 << 5 | 5 =
    // 0x5865, with years counted from 1980.
    EXPECT_EQ(le16(zip, 10), 0x70E4);
    EXPECT_EQ(le16(zip, 12), 0x5865);
    EXPECT_EQ(le32(zip, 14), 0x352441C2u);
    EXPECT_EQ(le32(zip, 18), 3u);
    EXPECT_EQ(le32(zip, 22), 3u);
    EXPECT_EQ(le16(zip, 26), 1);
    EXPECT_EQ(zip[30], 'a');
    const std::size_t central = 34;
    EXPECT_EQ(le32(zip, central), 0x02014B50u);
    EXPECT_EQ(le16(zip, central + 4), 0x031E);
    EXPECT_EQ(le32(zip, central + 16), 0x352441C2u);
    // The high half is the Unix mode: 0x81A4 is octal 100644, a regular file.
    EXPECT_EQ(le32(zip, central + 38), 0x81A40000u);
    EXPECT_EQ(le32(zip, central + 42), 0u);
    const std::size_t end = 103 - 22;
    EXPECT_EQ(le32(zip, end), 0x06054B50u);
    EXPECT_EQ(le16(zip, end + 8), 1);
    EXPECT_EQ(le16(zip, end + 10), 1);
    EXPECT_EQ(le32(zip, end + 12), 47u);
    EXPECT_EQ(le32(zip, end + 16), 34u);
}

TEST_F(StoredZipTest, CRC32KnownAnswers) {
    // zlib.crc32(b"abc") and zlib.crc32(b"") in python3.
    EXPECT_EQ(zipCRC32(toBytes("abc")), 0x352441C2u);
    EXPECT_EQ(zipCRC32(toBytes("")), 0u);
}

TEST_F(StoredZipTest, DOSDateClampsAndDefaults) {
    struct Case {
        double seconds;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1709647629, 0x586570E4},  // 2024-03-05 14:07:09: odd second stored as 8
        // 1975-06-01 00:00:00 UTC: year field 0, own month and day.
        {170812800, (0u * 512 + 6 * 32 + 1) << 16},
        // 2150-06-01 00:00:00 UTC: year field 127.
        {5693328000, (127u * 512 + 6 * 32 + 1) << 16},
        // Dates the calendar cannot place: 1980-01-01 00:00:00.
        {std::numeric_limits<double>::quiet_NaN(), (0u * 512 + 1 * 32 + 1) << 16},
        {std::numeric_limits<double>::infinity(), (0u * 512 + 1 * 32 + 1) << 16},
        {1e300, (0u * 512 + 1 * 32 + 1) << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(dosDateTime(Instant{c.seconds}), c.expected);
    }
}
