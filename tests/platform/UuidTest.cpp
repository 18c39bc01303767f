/*
 * Pins down how a Uuid is parsed, printed, generated, compared and hashed. One strict text form is
 * accepted, in either letter case, and text() answers in upper case; random values go through the
 * same two functions to show that they survive the round trip.
 */
#include "platform/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>
#include <vector>

namespace voxwell::platform {
namespace {

TEST(UuidTest, ParseAndText) {
    const std::string canonical = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    for (const std::string_view text :
         {std::string_view(canonical), std::string_view("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
          std::string_view("e621E1f8-C36c-495A-93fc-0C247a3E6e5F")}) {
        SCOPED_TRACE(std::string(text));
        const std::optional<Uuid> uuid = Uuid::parse(text);
        ASSERT_TRUE(uuid.has_value());
        EXPECT_EQ(uuid->text(), canonical);
        EXPECT_EQ(uuid->bytes[0], 0xE6);
        EXPECT_EQ(uuid->bytes[15], 0x5F);
    }
    // The last text is 36 bytes long, like a valid one, but its final two bytes are not ASCII, so
    // checking the length and the dashes alone would let it through.
    const std::string_view refused[] = {
        "",
        "E621E1F8C36C495A93FC0C247A3E6E5F",        // no dashes
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",  // braces
        " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",   // surrounding space
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",     // short
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",   // long
        "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",    // dash moved
        "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",    // other separator
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",    // not hexadecimal
        "E621E1F8-C36C-495A-93FC-0C247A3E6E\xc3\xa9",
    };
    for (const std::string_view text : refused) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(Uuid::parse(text), std::nullopt);
    }
}

TEST(UuidTest, RandomIsVersion4) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 16; ++i) {
        const Uuid uuid = Uuid::random();
        // In the 8-4-4-4-12 layout, index 14 starts the third group and holds the version. Index
        // 19 starts the fourth, whose top two bits are 10, which leaves 8, 9, A or B.
        EXPECT_EQ(uuid.text()[14], '4');
        EXPECT_NE(std::string_view("89AB").find(uuid.text()[19]), std::string_view::npos);
        EXPECT_EQ(Uuid::parse(uuid.text()), uuid);
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 16u);
}

// The two orders can agree because the dashes stand at fixed places and ASCII puts 0-9 before A-F;
// printing in lower case would keep this, mixed case would not.
TEST(UuidTest, OrderIsByteOrderAndTextOrder) {
    std::vector<Uuid> uuids;
    for (int i = 0; i < 32; ++i) uuids.push_back(Uuid::random());
    std::set<Uuid> byBytes(uuids.begin(), uuids.end());
    std::set<std::string> byText;
    for (const Uuid& u : uuids) byText.insert(u.text());
    std::vector<std::string> fromBytes;
    for (const Uuid& u : byBytes) fromBytes.push_back(u.text());
    EXPECT_EQ(fromBytes, std::vector<std::string>(byText.begin(), byText.end()));
}

}  // namespace
}  // namespace voxwell::platform
