/*
 * These tests exercise a JSON value from both ends: values built in code are written out as text,
 * and texts are parsed, inspected through typed views and written again. Many cases go round the
 * full loop, so the reader, the writer and equality have to agree with one another. Integers and
 * other numbers are separate kinds throughout, and the text form must preserve that difference.
 * The remaining tests cover object keys, nesting limits and values far too deep for recursive
 * handling.
 */
#include "VoxwellJSON/JSONValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace voxwell::mcp {
namespace {

using Kind = JSONValue::Kind;

// Builds `depth` arrays nested inside each other without recursion or copies.
JSONValue nestedArrays(std::size_t depth) {
    // The innermost content is this null, so depth 1 gives [null] and depth 0 gives a bare null.
    JSONValue value;
    for (std::size_t i = 0; i < depth; ++i) {
        JSONValue::Array wrapper;
        wrapper.push_back(std::move(value));
        value = JSONValue(std::move(wrapper));
    }
    return value;
}

// Here the innermost array is empty: depth 2 gives "[[]]".
std::string nestedText(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The overload traps of the constructors: pointers are not booleans, doubles need number().
static_assert(!std::is_convertible_v<double, JSONValue>);
// C++ converts a pointer to bool implicitly, so without a guard a stray pointer would silently
// become true.
static_assert(!std::is_convertible_v<const int*, JSONValue>);
// A char would otherwise pass as an integer, and 'a' would be written as 97.
static_assert(!std::is_convertible_v<char, JSONValue>);

TEST(JSONValueTest, ConstructorsPickTheExpectedCase) {
    const std::string text = "text";
    struct Case {
        const char* name;
        JSONValue value;
        Kind kind;
    };
    // The value decides the kind for unsigned types: 5 fits a signed 64-bit integer, while the
    // largest uint64 does not and becomes a number.
    const Case cases[] = {
        {"default", JSONValue(), Kind::null},
        {"nullptr", JSONValue(nullptr), Kind::null},
        {"true", JSONValue(true), Kind::boolean},
        {"int 0", JSONValue(0), Kind::integer},
        {"size_t", JSONValue(std::size_t{5}), Kind::integer},
        {"int64 min", JSONValue(std::numeric_limits<std::int64_t>::min()), Kind::integer},
        {"uint64 max", JSONValue(std::numeric_limits<std::uint64_t>::max()), Kind::number},
        {"literal", JSONValue("x"), Kind::string},
        {"string_view", JSONValue(std::string_view(text)), Kind::string},
        {"string", JSONValue(text), Kind::string},
        {"number", JSONValue::number(1), Kind::number},
        {"array", JSONValue::array({1, "a"}), Kind::array},
        {"object", JSONValue::object({{"a", 1}}), Kind::object},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.kind(), c.kind);
    }
    EXPECT_EQ(JSONValue(std::size_t{5}).intValue(), 5);
}

TEST(JSONValueTest, NumberFormsReadAndWrite) {
    struct Case {
        const char* input;
        Kind kind;
        double amount;
        const char* written;
    };
    // A text without a fraction or exponent is an integer as long as it fits 64 signed bits.
    // 9223372036854775808 is 2^63, one too many, so it becomes a number and is written with ".0".
    // "-0" is an integer and loses its sign, while "-0.0" keeps it.
    const Case cases[] = {
        {"1", Kind::integer, 1, "1"},
        {"-0", Kind::integer, 0, "0"},
        {"1.0", Kind::number, 1, "1.0"},
        {"-0.0", Kind::number, -0.0, "-0.0"},
        {"1e2", Kind::number, 100, "100.0"},
        {"0.5", Kind::number, 0.5, "0.5"},
        {"0.1", Kind::number, 0.1, "0.1"},
        {"5e-324", Kind::number, 5e-324, "5e-324"},
        {"9223372036854775807", Kind::integer, 9223372036854775807.0, "9223372036854775807"},
        {"-9223372036854775808", Kind::integer, -9223372036854775808.0, "-9223372036854775808"},
        {"9223372036854775808", Kind::number, 9223372036854775808.0, "9223372036854775808.0"},
        {"-9223372036854775809", Kind::number, -9223372036854775808.0, "-9223372036854775808.0"},
        {"18446744073709551616", Kind::number, 18446744073709551616.0, "18446744073709551616.0"},
        {"1e300", Kind::number, 1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const JSONValue value = JSONValue::parse(c.input);
        EXPECT_EQ(value.kind(), c.kind);
        EXPECT_EQ(value.doubleValue(), c.amount);
        // The comparison above can't tell -0.0 from 0.0, so the sign is checked separately.
        EXPECT_EQ(std::signbit(*value.doubleValue()), std::signbit(c.amount));
        EXPECT_EQ(value.encoded(), c.written);
        // Integers and numbers are unequal even at the same amount, so this fails if 1e2 is
        // written as "100" instead of "100.0".
        EXPECT_EQ(JSONValue::parse(value.encoded()), value);
    }
    EXPECT_EQ(JSONValue::parse("-9223372036854775808").intValue(), std::numeric_limits<std::int64_t>::min());
}

TEST(JSONValueTest, NonFiniteNumbersAreWrittenAsNull) {
    EXPECT_EQ(JSONValue::number(std::nan("")).encoded(), "null");
    EXPECT_EQ(JSONValue::number(INFINITY).encoded(), "null");
    // The null takes the element's place, so the array keeps its length.
    EXPECT_EQ(JSONValue::array({JSONValue::number(-INFINITY), 1}).encoded(), "[null,1]");
}

TEST(JSONValueTest, KeysAreWrittenInUTF8ByteOrderAtEveryDepth) {
    // Byte order puts upper case before "_" (0x5F), that before lower case, and non-ASCII after
    // them: "ä" starts with 0xC3 and the emoji with 0xF0. Sorting applies inside arrays of objects
    // too, and no locale rules take part.
    const JSONValue value = JSONValue::object({
        {"b", 1},
        {"é", 2},
        {"a", JSONValue::object({{"z", 1}, {"Z", 2}, {"ä", 3}, {"😀", 4}, {"_", 5}})},
        {"B", JSONValue::array({JSONValue::object({{"y", 1}, {"x", 2}})})},
    });
    EXPECT_EQ(value.encoded(),
              R"({"B":[{"x":2,"y":1}],"a":{"Z":2,"_":5,"z":1,"ä":3,"😀":4},"b":1,"é":2})");
    // The records' own order, when asked for.
    EXPECT_EQ(value.encoded(JSONWriteOptions{.sortKeys = false}),
              R"({"b":1,"é":2,"a":{"z":1,"Z":2,"ä":3,"😀":4,"_":5},"B":[{"y":1,"x":2}]})");
}

TEST(JSONValueTest, PrettyFormIndentsOneMemberPerLine) {
    const JSONValue value = JSONValue::object({
        {"b", JSONValue::array({1, JSONValue::Array(), JSONValue::Object()})},
        {"a", JSONValue::object({{"url", "https://x/y"}})},
    });
    // Keys are still sorted in this form. Empty containers stay on one line, and no newline
    // follows the last brace.
    const std::string pretty = value.encoded(JSONWriteOptions{.pretty = true});
    EXPECT_EQ(pretty,
              "{\n"
              "  \"a\" : {\n"
              "    \"url\" : \"https://x/y\"\n"
              "  },\n"
              "  \"b\" : [\n"
              "    1,\n"
              "    [],\n"
              "    {}\n"
              "  ]\n"
              "}");
    EXPECT_EQ(JSONValue::parse(pretty), value);
    // A value that is not a container gets no extra whitespace.
    EXPECT_EQ(JSONValue(3).encoded(JSONWriteOptions{.pretty = true}), "3");
}

TEST(JSONValueTest, StringsEscapeOnlyWhatJSONNeeds) {
    struct Case {
        std::string text;
        std::string written;
    };
    // The NUL case passes its length of 7, because a plain literal would end at the NUL. DEL and
    // U+2028 need no escape. E2 82 is the start of a valid sequence cut short, so it gives one
    // replacement character; ED A0 80 would encode a surrogate, so each of its three bytes gives
    // one. "\xff" and "b" are separate literals because the hex escape would otherwise swallow the
    // b.
    const Case cases[] = {
        {"a/b", R"("a/b")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"line\nbreak\ttab\rcr\bbs\ffeed", R"("line\nbreak\ttab\rcr\bbs\ffeed")"},
        {std::string("nul\0x\x01\x1f", 7), R"("nul\u0000x\u0001\u001f")"},
        {"\x7f é → 😀 \u2028", "\"\x7f é → 😀 \u2028\""},
        // Ill-formed UTF-8 in a hand-built string: U+FFFD per maximal ill-formed subpart.
        {"a\xff" "b", "\"a\uFFFDb\""},
        {"\xe2\x82" "a", "\"\uFFFDa\""},
        {"\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
        {"\xc0\xaf\"", "\"\uFFFD\uFFFD\\\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(JSONValue(c.text).encoded(), c.written);
        // The reader refuses ill-formed UTF-8, so this also shows that the replacements leave text
        // it accepts.
        EXPECT_NO_THROW(JSONValue::parse(JSONValue(c.text).encoded()));
    }
    // Keys go through the same writer.
    EXPECT_EQ(JSONValue::object({{"k\n\xff", 1}}).encoded(), "{\"k\\n\uFFFD\":1}");
}

TEST(JSONValueTest, ParseAcceptsStrictJSONOnly) {
    const std::vector<std::string> valid = {
        "null", "true", " 7 ", "\"s\"", "[]", "{}", " {\"a\" : [1, 2.5, \"x\", null, false]} \n",
        R"("\ud83d\ude00 \u00e9 \/")",
    };
    for (const auto& text : valid) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(JSONValue::parse(text));
    }
    EXPECT_EQ(JSONValue::parse(R"("\ud83d\ude00 \u00e9 \/")").stringValue(), "😀 é /");

    // 1e400 follows the grammar but exceeds the range of a double, and it is refused rather than
    // read as infinity. Among the byte cases, C0 AF is an overlong slash and F4 90 80 80 lies
    // beyond U+10FFFF. Half a surrogate pair is refused as an escape as well.
    const std::vector<std::string> invalid = {
        "", " ", "[1,]", "{\"a\":1,}", "{a:1}", "'a'", "01", "+1", "1.", ".5", "NaN", "Infinity", "tru",
        "1 2", "[1] x", "[", "{\"a\"", "\"open", "// c\n1", "1e400",
        // Invalid UTF-8 and control characters inside strings.
        "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xe2\x82\"", "\"\xf4\x90\x80\x80\"",
        std::string("\"a\0b\"", 5), "\"tab\there\"", R"("\ud800")", R"("\udc00x")", R"("\x41")",
    };
    for (const auto& text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_THROW(JSONValue::parse(text), JSONParseError);
    }
}

// nlohmann's lexer stops at a NUL as at the end of the input; what comes before one must not be
// taken for the whole text.
TEST(JSONValueTest, ANulByteOutsideAStringMakesNoJSONText) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after each NUL; as plain C strings these texts would end there,
    // and "{}\0garbage" would be tested as a valid "{}".
    const std::string cases[] = {
        "{}\0"s, "{}\0garbage"s, "{\"a\":1}\0{\"b\""s, "7\0"s, "\"s\"\0"s, "null\0 "s,  // a value, then NUL
        "\0{}"s, " \0[1]"s,                                                         // NUL, then a value
        "[1,\0 2]"s, "[1\0,2]"s, "{\"a\"\0:1}"s, "{\"a\":\0 1}"s, "[true\0]"s,   // NUL between tokens
        "\0"s, " \0 "s,                                                            // a NUL alone
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(JSONValue(text).encoded());
        EXPECT_THROW(JSONValue::parse(text), JSONParseError);
    }
    // Written as an escape inside a string, it is a character like any other.
    EXPECT_EQ(JSONValue::parse(R"(["a\u0000b"])").arrayValue()->front().stringValue(), "a\0b"s);
}

TEST(JSONValueTest, RepeatedKeyKeepsTheLastValueAtTheFirstPlace) {
    const JSONValue parsed = JSONValue::parse(R"({"a":1,"b":2,"a":{"c":3}})");
    EXPECT_EQ(parsed.objectValue()->size(), 2u);
    // Sorted output would hide the position, so the members' own order is requested: "a" keeps its
    // first place and takes the later value.
    EXPECT_EQ(parsed.encoded(JSONWriteOptions{.sortKeys = false}), R"({"a":{"c":3},"b":2})");

    // Members listed in code follow the same rule as parsed ones.
    const JSONValue built = JSONValue::object({{"k", 1}, {"j", 0}, {"k", "last"}});
    EXPECT_EQ(built.member("k")->stringValue(), "last");
    EXPECT_EQ(built.objectValue()->size(), 2u);
}

// Keys are texts: canonically equivalent spellings are one key, in small objects and in large
// (hashed) ones alike.
TEST(JSONValueTest, CanonicallyEquivalentKeysAreOneKey) {
    struct Case {
        const char* name;
        std::size_t extraMembers;
    };
    const Case cases[] = {{"small", 0}, {"large", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue::Object object;
        // These fillers only push the object past the small size, and none of them equals a key
        // tested below.
        for (std::size_t i = 0; i < c.extraMembers; ++i) object.set("k" + std::to_string(i), 0);
        object.set("caf\u00e9", 1);
        object.set("\u212a", 2);  // KELVIN SIGN, canonically "K"
        object.set("cafe\u0301", 3);
        // Three more calls add two members, because the third spells an existing key differently
        // and replaces its value.
        EXPECT_EQ(object.size(), c.extraMembers + 2);
        const JSONValue value(object);
        EXPECT_EQ(value.member("caf\u00e9")->intValue(), 3);
        EXPECT_EQ(value.member("K")->intValue(), 2);
        // Canonical equivalence does not fold case: the Kelvin sign matches "K" but not "k".
        EXPECT_EQ(value.member("k"), nullptr);
        EXPECT_EQ(value.member("caf\u00e8"), nullptr);
        JSONValue::Object other = object;
        // Erasing with one spelling and adding with the other leaves an equal object, although the
        // member now stands last under a different spelling.
        EXPECT_TRUE(other.erase("cafe\u0301"));
        other.set("caf\u00e9", 3);
        EXPECT_EQ(JSONValue(other), value);
    }
    const JSONValue parsed = JSONValue::parse("{\"caf\\u00e9\":1,\"cafe\\u0301\":2}");
    EXPECT_EQ(parsed.objectValue()->size(), 1u);
    EXPECT_EQ(JSONValue::parse(R"({"K":true})"), JSONValue::object({{"\u212a", true}}));
}

TEST(JSONValueTest, LargeObjectsKeepEveryKeyFindable) {
    // Large enough to use the hash index; every key repeated once so the second value wins.
    constexpr int count = 20000;
    std::string text = "{";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            // The opening brace is the first character, so a longer text means that a member has
            // already been written and a comma is due.
            if (text.size() > 1) text += ',';
            text += "\"key" + std::to_string(i) + "\":" + std::to_string(i + round * count);
        }
    }
    text += '}';
    JSONValue value = JSONValue::parse(text);
    ASSERT_EQ(value.objectValue()->size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The second round adds 20000, so "key7" must give 20007; finding 7 would mean that the
        // first value had survived.
        ASSERT_EQ(value.member("key" + std::to_string(i))->intValue(), i + count);
    }
    EXPECT_EQ(value.member("key"), nullptr);

    JSONValue::Object& object = *value.mutableObject();
    EXPECT_TRUE(object.erase("key7"));
    EXPECT_FALSE(object.erase("key7"));
    EXPECT_EQ(object.find("key7"), nullptr);
    // A neighbour of the erased key must still be found with its own value, so the index has to
    // stay in step with the members after a removal.
    EXPECT_EQ(object.find("key8")->intValue(), 8 + count);
    object.set("key7", "back");
    // A key set again after removal is a new member and goes to the end, not to its old place.
    EXPECT_EQ(object.members().back().first, "key7");
    EXPECT_EQ(value, JSONValue(value));
}

TEST(JSONValueTest, NestingIsLimitedTo512Levels) {
    // The limit is inclusive: 512 levels pass and 513 fail.
    EXPECT_NO_THROW(JSONValue::parse(nestedText(511)));
    EXPECT_NO_THROW(JSONValue::parse(nestedText(512)));
    EXPECT_THROW(JSONValue::parse(nestedText(513)), JSONParseError);
    // Objects count towards the same limit as arrays: 511 arrays, one object and an inner array
    // make 513 levels.
    EXPECT_THROW(JSONValue::parse(std::string(511, '[') + "{\"a\":[]}" + std::string(511, ']')), JSONParseError);
    // A 4 MiB line of brackets is an error, not a stack overflow.
    EXPECT_THROW(JSONValue::parse(std::string(4 << 20, '[')), JSONParseError);
    // This text is balanced, so the depth alone makes it fail, whereas the one before it also
    // lacks its closing brackets.
    EXPECT_THROW(JSONValue::parse(nestedText(2 << 20)), JSONParseError);

    const std::string deepest = nestedText(512);
    // The writer takes the same 512 levels as the reader, so what can be read at the limit can
    // also be written.
    EXPECT_EQ(JSONValue::parse(deepest).encoded(), deepest);
}

TEST(JSONValueTest, DeepHandBuiltValuesAreSafeToCopyCompareWriteAndDestroy) {
    // Far deeper than a recursive copy, comparison or destructor could go on an 8 MiB stack.
    constexpr int depth = 250'000;
    const JSONValue deep = nestedArrays(depth);
    // Copying and then comparing walks all 250,000 levels each time, and both values are torn down
    // later; each of these has to work without one stack frame per level.
    JSONValue copy = deep;
    EXPECT_EQ(copy, deep);
    // Deeper than the reader accepts: the writer gives "null" rather than running out of stack.
    EXPECT_EQ(deep.encoded(), "null");
    // One level past the limit turns the entire output into "null", not just the part that is too
    // deep.
    EXPECT_EQ(nestedArrays(513).encoded(), "null");

    JSONValue object;
    for (int i = 0; i < depth; ++i) {
        JSONValue::Object wrapper;
        // The inner value is moved, since copying the whole chain at each step would make the loop
        // quadratic. The outermost object ends up with leaf 249999.
        wrapper.set("next", std::move(object));
        wrapper.set("leaf", i);
        object = JSONValue(std::move(wrapper));
    }
    copy = object;  // drops the deep array through the flat teardown
    EXPECT_EQ(copy, object);
    // Assigning a value its own descendant must not free the descendant first.
    copy = std::move(*copy.mutableObject()->find("next"));
    // The assignment strips the outermost level, so the leaf is now 249998.
    EXPECT_EQ(copy.member("leaf")->intValue(), depth - 2);
}

TEST(JSONValueTest, ViewsNeverFail) {
    const JSONValue object = JSONValue::parse(R"({"n":null,"s":"3","i":2,"b":true,"a":[1]})");
    // A member holding null yields a pointer to a null value, whereas a missing key yields a null
    // pointer; callers can tell the two apart.
    EXPECT_EQ(object.member("n")->kind(), Kind::null);
    EXPECT_EQ(object.member("N"), nullptr);
    EXPECT_EQ(object.member("missing"), nullptr);
    // Asking a value that is not an object for a member gives a null pointer, so lookups can be
    // made without checking the kind first.
    for (const JSONValue& other : {JSONValue::array({1}), JSONValue("s"), JSONValue(), JSONValue(3)}) {
        EXPECT_EQ(other.member("s"), nullptr);
        EXPECT_EQ(other.objectValue(), nullptr);
    }
    // Views don't convert between kinds: the string "3" is no number, and the integer 2 is no
    // boolean. Reading an integer as a double is the exception.
    EXPECT_EQ(object.member("s")->intValue(), std::nullopt);
    EXPECT_EQ(object.member("s")->doubleValue(), std::nullopt);
    EXPECT_EQ(object.member("i")->doubleValue(), 2.0);
    EXPECT_EQ(object.member("i")->boolValue(), std::nullopt);
    EXPECT_EQ(object.member("i")->stringValue(), std::nullopt);
    EXPECT_EQ(object.member("b")->boolValue(), true);
    EXPECT_EQ(object.member("a")->arrayValue()->size(), 1u);
    EXPECT_EQ(object.member("a")->objectValue(), nullptr);

    struct Case {
        double number;
        std::optional<std::int64_t> integer;
    };
    // A number converts when it has no fraction and its magnitude is below 9e15, which is itself
    // excluded. That bound lies under 2^53, about 9.007e15, up to which a double represents each
    // integer exactly.
    const Case cases[] = {
        {3.0, 3},
        {-3.0, -3},
        {3.5, std::nullopt},
        {8'999'999'999'999'999.0, 8'999'999'999'999'999},
        {9e15, std::nullopt},
        {-9e15, std::nullopt},
        {1e300, std::nullopt},
        {std::nan(""), std::nullopt},
        {INFINITY, std::nullopt},
        {-0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(JSONValue::number(c.number).intValue(), c.integer);
    }
}

// A number's text, not the double it rounds to, says whether it is an integer and which.
TEST(JSONValueTest, ExactIntegersReadFromEitherNumberForm) {
    // The first text equals exactly 1, though its digits before the exponent exceed the range of a
    // double. The second is not an integer, though its double is exactly 1.
    const std::string one400 = "1" + std::string(400, '0') + "e-400";
    const std::string tiny = "1." + std::string(400, '0') + "1";
    struct Case {
        std::string text;
        std::optional<std::int64_t> integer;
    };
    // Digits and exponent have to be judged together. "-92233720368547758080e-1" has too many
    // digits for 64 bits, yet its value is the smallest integer. "123456789012345678901e-2" is
    // refused because the two digits behind the point, 01, are not zero. A zero stays zero under
    // exponents that are themselves too large for an integer, while 10e18 is 10^19 and exceeds
    // 2^63.
    const Case cases[] = {
        {"1", 1},
        {"1.0", 1},
        {"1e2", 100},
        {"1E+2", 100},
        {"100e-2", 1},
        {"12.50e1", 125},
        {"-1.5e1", -15},
        {"1e-0", 1},
        {"-0.0", 0},
        {"0e5", 0},
        {"0e99999999999", 0},
        {"-0.000e-99999999999999999999", 0},
        {"9007199254740993.0", 9007199254740993},  // its double is 9007199254740992
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775807.0", INT64_MAX},
        {"0.9223372036854775807e19", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775808.0", INT64_MIN},
        {"-92233720368547758080e-1", INT64_MIN},
        {"9.2233720368547748e18", 9223372036854774800},
        {"12345678901234567890e-1", 1234567890123456789},
        {one400, 1},
        {"1.5", std::nullopt},
        {"1.0000000000000001", std::nullopt},  // its double is 1
        {tiny, std::nullopt},
        {"123456789012345678901e-2", std::nullopt},
        {"1e-99999", std::nullopt},
        {"1e19", std::nullopt},
        {"10e18", std::nullopt},
        {"9223372036854775808", std::nullopt},  // 2^63 reads as a number and is one past the end
        {"9223372036854775808.0", std::nullopt},
        {"-9223372036854775809", std::nullopt},  // its double is -2^63
        {"18446744073709551616", std::nullopt},
        {"1e-99999999999999999999999", std::nullopt},
        {"1e300", std::nullopt},
        {"\"1\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        // Two of the texts are over 400 characters long, so the trace shows just the beginning.
        SCOPED_TRACE(c.text.substr(0, 40));
        const JSONValue value = JSONValue::parse(c.text);
        EXPECT_EQ(value.exactIntValue(), c.integer);
        EXPECT_EQ(JSONValue(value).exactIntValue(), c.integer);  // copies keep it
    }
    // The double, and with it every other view and equality, stays the rounded one.
    const JSONValue rounded = JSONValue::parse("9007199254740993.0");
    EXPECT_EQ(rounded.doubleValue(), 9007199254740992.0);
    // Equality looks at the double and ignores the text it came from, so two equal values can
    // still give different exact integers.
    EXPECT_EQ(rounded, JSONValue::number(9007199254740992.0));
    // The exact view gives nothing for this text, while the plain view sees the rounded double and
    // gives 1.
    EXPECT_EQ(JSONValue::parse("1.0000000000000001").intValue(), 1);
}

// A number built in code has no text: its double is its whole value.
TEST(JSONValueTest, ExactIntegersOfBuiltNumbersAreTheirDoubles) {
    struct Case {
        double number;
        std::optional<std::int64_t> integer;
    };
    // The 9e15 bound of the plain integer view does not apply here: whole doubles in the signed
    // 64-bit range pass. That range is lopsided, so -2^63 is included and 2^63 is not.
    const Case cases[] = {
        {3.0, 3},
        {-0.0, 0},
        {9007199254740992.0, 9007199254740992},
        {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854775808.0, std::nullopt},
        {0.5, std::nullopt},
        {1e300, std::nullopt},
        {std::nan(""), std::nullopt},
        {-INFINITY, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(JSONValue::number(c.number).exactIntValue(), c.integer);
    }
    // The largest uint64 is stored as a number, and its double rounds up to 2^64, out of range.
    EXPECT_EQ(JSONValue(std::numeric_limits<std::uint64_t>::max()).exactIntValue(), std::nullopt);
}

TEST(JSONValueTest, Equality) {
    struct Case {
        const char* name;
        JSONValue a;
        JSONValue b;
        bool equal;
    };
    // The kind is compared as well as the amount, so 1 and 1.0 differ. A NaN makes any container
    // holding it unequal, even to one built the same way. Order matters in arrays but not among
    // members.
    const Case cases[] = {
        {"int and number", JSONValue(1), JSONValue::number(1), false},
        {"NaN", JSONValue::number(std::nan("")), JSONValue::number(std::nan("")), false},
        {"signed zeros", JSONValue::number(0.0), JSONValue::number(-0.0), true},
        {"bool and int", JSONValue(true), JSONValue(1), false},
        {"null and null", JSONValue(), JSONValue(nullptr), true},
        {"null and empty string", JSONValue(), JSONValue(""), false},
        {"array lengths", JSONValue::array({1, 2}), JSONValue::array({1, 2, 3}), false},
        {"array order", JSONValue::array({1, 2}), JSONValue::array({2, 1}), false},
        {"member order", JSONValue::parse(R"({"a":1,"b":[2]})"), JSONValue::parse(R"({"b":[2],"a":1})"), true},
        {"member sets", JSONValue::object({{"a", 1}}), JSONValue::object({{"a", 1}, {"b", 2}}), false},
        {"member values", JSONValue::object({{"a", 1}}), JSONValue::object({{"a", 2}}), false},
        {"nested NaN", JSONValue::array({JSONValue::number(NAN)}), JSONValue::array({JSONValue::number(NAN)}), false},
        {"composed and decomposed", JSONValue("caf\u00e9"), JSONValue("cafe\u0301"), true},
        {"different accents", JSONValue("caf\u00e9"), JSONValue("caf\u00e8"), false},
        {"ASCII texts", JSONValue("abc"), JSONValue("abd"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The reverse direction catches a comparison that looks up just one side's members: each
        // member of {"a":1} is found in {"a":1,"b":2}, but not the other way round.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(JSONValueTest, WrittenValuesReadBackEqual) {
    // The 2 built as a number is the telling case: it has to be written as "2.0", since a plain
    // "2" would read back as an integer and be unequal.
    const JSONValue value = JSONValue::object({
        {"text", "multi\nline \"quoted\" / é"},
        {"numbers", JSONValue::array({0, -1, JSONValue::number(1.5), JSONValue::number(1e-7), JSONValue::number(2)})},
        {"nested", JSONValue::object({{"null", nullptr}, {"flag", false}, {"empty", JSONValue::Object()}})},
    });
    const std::string written = value.encoded();
    EXPECT_EQ(JSONValue::parse(written), value);
    // Writing what was read gives the same text again, so repeated saving does not alter it.
    EXPECT_EQ(JSONValue::parse(written).encoded(), written);
}

TEST(JSONValueTest, SlashesAreEscapedOnlyWhenAsked) {
    const JSONValue value = JSONValue::object({{"a/b", "x/y\u00e9/"}, {"n", JSONValue::array({"/"})}});
    EXPECT_EQ(value.encoded(), "{\"a/b\":\"x/y\u00e9/\",\"n\":[\"/\"]}");
    // The option reaches keys, values and strings inside arrays alike, and leaves other characters
    // such as é alone.
    const std::string escaped = value.encoded(JSONWriteOptions{.escapeSlashes = true});
    EXPECT_EQ(escaped, "{\"a\\/b\":\"x\\/y\u00e9\\/\",\"n\":[\"\\/\"]}");
    // "\/" is a standard JSON escape for a slash, so the option changes the text but not the
    // value.
    EXPECT_EQ(JSONValue::parse(escaped), value);
}

}  // namespace
}  // namespace voxwell::mcp
