/*
 * Checks how shared choices are read from JSON, written back, compared and ordered. A value has up
 * to three kinds of content, a list, marks by key and a prompt, and each carries a revision and
 * the device that set it. Most tests go through read, which turns a decoding failure into an empty
 * optional, so a table row can say simply whether its JSON is accepted. The remaining tests build
 * values directly to check the highest revision and the order of stamps.
 */
#include "VoxwellCore/contracts/SharedChoices.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::core {
namespace {

using mcp::JSONValue;
using platform::Uuid;

// The order of these two matters: deviceA must sort before deviceF, because the stamp test uses
// them to break ties.
const Uuid deviceA = *Uuid::parse("0A000000-0000-4000-8000-000000000000");
const Uuid deviceF = *Uuid::parse("F0000000-0000-4000-8000-000000000000");
// Lower case here and upper case in the expected output show that the device is parsed and written
// anew, not copied as text.
constexpr const char* by = R"("by":"0a000000-0000-4000-8000-000000000000")";

// Only DecodingError counts as "does not read". Any other exception escapes and fails the test
// that called.
std::optional<SharedChoices> read(const std::string& json) {
    try {
        return SharedChoices::fromJSON(JSONValue::parse(json));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// The fields must not be empty, since a comma is put before them and the JSON would end in a stray
// one.
std::string mark(std::string_view fields) { return "{" + std::string(by) + "," + std::string(fields) + "}"; }

TEST(SharedChoicesTest, AnEmptyObjectReadsAsEmptyChoices) {
    const auto choices = read("{}");
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->v, 1);
    EXPECT_TRUE(choices->isEmpty());
    EXPECT_EQ(*choices, SharedChoices{});
    // A null part reads like a missing one, and a null version gives the default. Writing is not
    // symmetrical: an empty value still writes marks and v, but leaves out list and prompt.
    EXPECT_EQ(read(R"({"list":null,"marks":null,"prompt":null,"v":null})"), SharedChoices{});
    EXPECT_EQ(SharedChoices{}.toJSON().encoded(), R"({"marks":{},"v":1})");
}

TEST(SharedChoicesTest, ReadingRules) {
    // The range of waitMin is 0 to 1440, and a whole number outside it is moved to the nearer end:
    // -5 becomes 0 and 5000 becomes 1440. A fraction such as 1.5 rejects the whole document
    // instead. So does one bad mark, list or prompt, whereas unknown keys are ignored.
    const struct {
        const char* name;
        std::string json;
        std::optional<std::int64_t> waitMin;  // when it reads: the list's waitMin, or none for no list
        bool reads = true;
    } cases[] = {
        {"waitMin -5 reads 0", R"({"list":{"rev":1,)" + std::string(by) + R"(,"rows":["a"],"waitMin":-5}})", 0},
        {"waitMin 5000 reads 1440", R"({"list":{"rev":1,)" + std::string(by) + R"(,"waitMin":5000}})", 1440},
        {"waitMin 1440 stays", R"({"list":{"rev":1,)" + std::string(by) + R"(,"waitMin":1440}})", 1440},
        {"waitMin missing reads 0", R"({"list":{"rev":1,)" + std::string(by) + "}}", 0},
        {"waitMin of the int64 end", R"({"list":{"rev":1,)" + std::string(by) + R"(,"waitMin":9223372036854775807}})", 1440},
        {"waitMin 1.5", R"({"list":{"rev":1,)" + std::string(by) + R"(,"waitMin":1.5}})", std::nullopt, false},
        {"list without rev", R"({"list":{)" + std::string(by) + "}}", std::nullopt, false},
        {"list without by", R"({"list":{"rev":1}})", std::nullopt, false},
        {"list row not a string", R"({"list":{"rev":1,)" + std::string(by) + R"(,"rows":[1]}})", std::nullopt, false},
        {"a mark without gone", R"({"marks":{"m":)" + mark(R"("rev":1)") + "}}", std::nullopt, false},
        {"a mark with gone 0", R"({"marks":{"m":)" + mark(R"("rev":1,"gone":0)") + "}}", std::nullopt, false},
        {"a mark with a bad by", R"({"marks":{"m":{"by":"x","rev":1,"gone":true}}})", std::nullopt, false},
        {"a mark with rev 1e300", R"({"marks":{"m":)" + mark(R"("rev":1e300,"gone":true)") + "}}", std::nullopt, false},
        {"a good mark and unknown keys", R"({"x":1,"marks":{"m":)" + mark(R"("rev":1,"gone":true,"y":[])") + "}}", std::nullopt},
        {"marks not an object", R"({"marks":[]})", std::nullopt, false},
        {"prompt text null", R"({"prompt":{"rev":2,)" + std::string(by) + R"(,"text":null}})", std::nullopt},
        {"prompt without by", R"({"prompt":{"rev":2}})", std::nullopt, false},
        {"prompt text a number", R"({"prompt":{"rev":2,)" + std::string(by) + R"(,"text":1}})", std::nullopt, false},
        {"v 1.0 reads", R"({"v":1.0})", std::nullopt},
    };
    // An empty waitMin on a row that reads means that no list is expected, so the presence of the
    // list is compared before its value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto choices = read(c.json);
        ASSERT_EQ(choices.has_value(), c.reads);
        if (!choices) continue;
        EXPECT_EQ(choices->list.has_value(), c.waitMin.has_value());
        if (choices->list) {
            EXPECT_EQ(choices->list->waitMin, *c.waitMin);
        }
    }
    // A null text still leaves a prompt part with its revision and device, which differs from
    // having no prompt. On writing, the text key is dropped rather than written as null.
    const auto prompt = read(R"({"prompt":{"rev":2,)" + std::string(by) + R"(,"text":null}})");
    ASSERT_TRUE(prompt && prompt->prompt);
    EXPECT_FALSE(prompt->prompt->text);
    EXPECT_EQ(prompt->toJSON().encoded(),
              R"({"marks":{},"prompt":{"by":"0A000000-0000-4000-8000-000000000000","rev":2},"v":1})");
    const auto list = read(R"({"list":{"rev":1,)" + std::string(by) + "}}");
    ASSERT_TRUE(list && list->list);
    EXPECT_TRUE(list->list->rows.empty());
}

TEST(SharedChoicesTest, MarkKeysWithOneNFCFormAreOneKey) {
    // The composed and the decomposed "é" name one mark; the last value read wins.
    const auto choices = read(R"({"marks":{"caf\u00e9":)" + mark(R"("rev":1,"gone":true)") + R"(,"cafe\u0301":)" +
                              mark(R"("rev":2,"gone":false)") + R"(,"b":)" + mark(R"("rev":3,"gone":false)") + "}}");
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->marks.size(), 2u);
    // Lookup works with either spelling, given here as UTF-8 bytes. Iteration is in key order, so
    // "b" comes first although it was read last.
    EXPECT_EQ(choices->marks.begin()->first, "b");
    EXPECT_EQ(choices->marks.count("cafe\xCC\x81"), 1u);
    EXPECT_EQ(choices->marks.at("caf\xC3\xA9").rev, 2);

    SharedChoices built;
    built.marks["cafe\xCC\x81"] = SharedChoices::Mark{2, deviceA, false};
    built.marks["b"] = SharedChoices::Mark{3, deviceA, false};
    EXPECT_EQ(built, *choices);
    built.marks["b"].gone = true;
    EXPECT_NE(built, *choices);
}

TEST(SharedChoicesTest, HighestRevCountsAbsentPartsAsZero) {
    // In the first value the parts hold 7, 3, 9 and 2, so a mark supplies the highest. A list at
    // -4 with nothing else gives 0, because what is absent counts as 0. Only when list, marks and
    // prompt are all present can the result be negative: -4, -6 and -2 give -2.
    const auto list = [](std::int64_t rev) { return SharedChoices::ListPart{rev, deviceA, {}, 0}; };
    const auto prompt = [](std::int64_t rev) { return SharedChoices::PromptPart{rev, deviceA, std::nullopt}; };
    SharedChoices a{1, list(7), {}, prompt(3)};
    a.marks["x"] = {9, deviceA, false};
    a.marks["y"] = {2, deviceA, true};
    EXPECT_EQ(a.highestRev(), 9);
    EXPECT_EQ((SharedChoices{1, list(-4), {}, std::nullopt}).highestRev(), 0);
    SharedChoices c{1, list(-4), {}, prompt(-2)};
    c.marks["m"] = {-6, deviceA, false};
    EXPECT_EQ(c.highestRev(), -2);
    EXPECT_EQ(SharedChoices{}.highestRev(), 0);
    EXPECT_FALSE(c.isEmpty());
}

TEST(SharedChoicesTest, StampsPrecedeByRevThenDevice) {
    using Stamp = SharedChoices::Stamp;
    // The revision decides first, so revision 3 from deviceF precedes 4 from deviceA; the device
    // only breaks a tie. Equal stamps do not precede each other, which keeps the order strict. The
    // INT64_MIN row rules out comparing by subtraction, which would overflow.
    const struct {
        Stamp a, b;
        bool precedes;
    } cases[] = {
        {{3, deviceF}, {4, deviceA}, true},
        {{4, deviceA}, {3, deviceF}, false},
        {{4, deviceA}, {4, deviceF}, true},
        {{4, deviceF}, {4, deviceA}, false},
        {{4, deviceA}, {4, deviceA}, false},
        {{INT64_MIN, deviceF}, {INT64_MAX, deviceA}, true},
        {{-1, deviceA}, {0, deviceA}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.rev << " " << c.b.rev);
        EXPECT_EQ(c.a.precedes(c.b), c.precedes);
    }
    EXPECT_EQ(std::hash<Stamp>{}(Stamp{4, deviceA}), std::hash<Stamp>{}(Stamp{4, deviceA}));
}

}  // namespace
}  // namespace voxwell::core
