#include "VoxwellJSON/FloatNumber.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace voxwell::mcp {
namespace {

TEST(FloatNumber, WritesTheFloatsShortestText) {
    // Bit patterns from python3: struct.pack('<f', x); each text is the shortest decimal that
    // struct.unpack('<f', struct.pack('<f', float(text))) gives back.
    const struct {
        std::uint32_t bits;
        const char* text;
    } cases[] = {
        {0x3F0CCCCD, "0.55"},            // widened, 0.550000011920929
        {0x3DCCCCCD, "0.1"},
        {0x3EAAAAAB, "0.33333334"},
        {0x4B800000, "16777216.0"},      // integral: stays a number
        {0x7F7FFFFF, "3.4028235e+38"},   // the largest float
        {0x00000001, "1e-45"},           // the least subnormal
        {0x80000000, "-0.0"},
        {0xBF800000, "-1.0"},
        {0x7FC00000, "null"},            // NaN, like any non-finite number
        {0x7F800000, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(floatNumber(std::bit_cast<float>(c.bits)).encoded(), c.text);
    }
}

TEST(FloatNumber, ReadsBackBitForBit) {
    std::mt19937 random(22);
    for (int i = 0; i < 100000; ++i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value)) continue;
        const auto back = floatValue(JSONValue::parse(floatNumber(value).encoded()));
        ASSERT_TRUE(back);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(value)) << value;
    }
}

TEST(FloatNumber, ReadsTheFloatNearestToTheText) {
    // 0x15AE43FD is written as 7.038531e-26. Read as the nearest double and rounded again it
    // becomes 0x15AE43FE; python3 with decimal.Decimal (precision 60) puts the text nearer to
    // 0x15AE43FD, by 3.0814879088e-33 against 3.0814879132e-33. An exhaustive run over every
    // finite float found no other such value.
    const float value = std::bit_cast<float>(std::uint32_t{0x15AE43FD});
    EXPECT_EQ(floatNumber(value).encoded(), "7.038531e-26");
    const auto back = floatValue(JSONValue::parse("7.038531e-26"));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), 0x15AE43FDu);
    EXPECT_EQ(floatValue(JSONValue::parse("-7.038531e-26")), -value);
}

TEST(FloatNumber, ReadsOnlyNumbersWithinTheFloatRange) {
    EXPECT_EQ(floatValue(JSONValue(3)), 3.0f);
    EXPECT_EQ(floatValue(JSONValue::parse("3.4028235e+38")), std::numeric_limits<float>::max());
    EXPECT_EQ(floatValue(JSONValue::parse("3.4028235677973366e+38")), std::nullopt);  // rounds to infinity
    EXPECT_EQ(floatValue(JSONValue::parse("-1e300")), std::nullopt);
    EXPECT_EQ(floatValue(JSONValue("0.5")), std::nullopt);
    EXPECT_EQ(floatValue(JSONValue()), std::nullopt);
    EXPECT_EQ(floatValue(JSONValue::parse("1e-50")), 0.0f);
}

}  // namespace
}  // namespace voxwell::mcp
