/*
 * Checks the text form of a row reference, a device UUID and a model key joined by "|". One test
 * parses good and bad texts, the next follows a parsed reference through text, stream, JSON and
 * hashing, and the last checks how JSON failures are reported. The device is compared in upper
 * case throughout, whichever case was read.
 */
#include "VoxwellCore/contracts/RowRef.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

namespace voxwell::core {
namespace {

using mcp::JSONValue;

constexpr const char* upper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* lower = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";

TEST(RowRefTest, ParsesADeviceAndAKey) {
    // The text splits at the first "|" only, so a later one stays in the key: "a|b" is a whole
    // model name, and "||" leaves the unknown key "|". An empty key gives no reference. Neither
    // does a UUID with braces, a leading space or a missing digit.
    const struct {
        std::string text;
        std::optional<ModelKey> key;  // none: no reference
    } cases[] = {
        {std::string(lower) + "|apple", ModelKey::apple()},
        {std::string(upper) + "|local|ollama|llama3", ModelKey::local(ServerKind::ollama, "llama3")},
        {std::string(upper) + "|hosted|acme|a|b", ModelKey::hosted("acme", "a|b")},
        {std::string(upper) + "|x", ModelKey::unknown("x")},
        {std::string(upper) + "||", ModelKey::unknown("|")},
        {std::string(upper) + "|", std::nullopt},
        {upper, std::nullopt},
        {"not-a-uuid|apple", std::nullopt},
        {std::string("{") + upper + "}|apple", std::nullopt},
        {std::string(" ") + upper + "|apple", std::nullopt},
        {std::string(upper).substr(1) + "|apple", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto ref = RowRef::parse(c.text);
        // This must be an ASSERT: the lines below dereference both optionals, and it leaves the
        // test when only one has a value.
        ASSERT_EQ(ref.has_value(), c.key.has_value());
        if (!ref) continue;
        EXPECT_EQ(ref->device.text(), upper);
        EXPECT_EQ(ref->key, *c.key);
    }
}

TEST(RowRefTest, TextShowsTheUUIDInUpperCase) {
    const auto ref = RowRef::parse(std::string(lower) + "|apple");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text(), std::string(upper) + "|apple");
    std::ostringstream printed;
    printed << *ref;
    EXPECT_EQ(printed.str(), ref->text());
    EXPECT_EQ(ref->toJSON().encoded(), "\"" + ref->text() + "\"");
    EXPECT_EQ(RowRef::fromJSON(ref->toJSON()), *ref);
    // Both spellings of the UUID must be equal and hash alike, or the set would hold two entries.
    std::unordered_set<RowRef> set{*ref, *RowRef::parse(std::string(upper) + "|apple")};
    EXPECT_EQ(set.size(), 1u);
}

TEST(RowRefTest, ReadingJSONFailsWithKindPathAndDescription) {
    const CodingPath root = CodingPath::root();
    const CodingPath at = root / "chosen";
    // A string that does not parse is corrupted data, while a number is already the wrong type.
    // Both errors carry the path given by the caller.
    try {
        RowRef::fromJSON(JSONValue("x"), at);
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.description(), "Not a row reference");
        EXPECT_EQ(error.pathText(), "chosen");
    }
    try {
        RowRef::fromJSON(JSONValue(3), at);
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(error.pathText(), "chosen");
    }
}

}  // namespace
}  // namespace voxwell::core
