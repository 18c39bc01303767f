/*
 * Checks which error a JSON object reader throws for a member that does not fit, and that fitting
 * members read to the right values. The first test is a table: each row joins an object's text,
 * one kind of read and a set of rules, and the loop compares the kind and path of the error. Its
 * reads drop their results, so the values themselves are checked in the second test, which ends
 * with an array whose error must name the element.
 */
#include "VoxwellCore/base/JSONObjectReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace voxwell::core {
namespace {

using Kind = DecodingError::Kind;
using mcp::JSONValue;

// The four sets are the four combinations of two settings. By default a null in a required member
// is valueNotFound and an inexact integer is dataCorrupted; summaries changes only the second,
// voiceIDs only the first, and traces both.
constexpr JSONReadRules synced{};
constexpr JSONReadRules summaries{.inexactInteger = InexactInteger::mismatched};
constexpr JSONReadRules voiceIDs{.nullRequired = NullRequired::typeMismatch};
constexpr JSONReadRules traces{NullRequired::typeMismatch, InexactInteger::mismatched};

using Read = std::function<void(const JSONObjectReader&)>;
// Every read asks for the member "x", so the objects in the table must use that name.
const Read int64 = [](const JSONObjectReader& r) { r.int64("x"); };
const Read optionalInt64 = [](const JSONObjectReader& r) { r.optionalInt64("x"); };
const Read float32 = [](const JSONObjectReader& r) { r.float32("x"); };
const Read optionalFloat32 = [](const JSONObjectReader& r) { r.optionalFloat32("x"); };
const Read number = [](const JSONObjectReader& r) { r.number("x"); };
const Read uuid = [](const JSONObjectReader& r) { r.uuid("x"); };
const Read optionalUuid = [](const JSONObjectReader& r) { r.optionalUuid("x"); };
const Read string = [](const JSONObjectReader& r) { r.string("x"); };
const Read boolean = [](const JSONObjectReader& r) { r.boolean("x"); };

TEST(JSONObjectReaderTest, EachRecordsRulesNameAnUnfitMember) {
    // The same text can fail in two ways: 40.5 read as an integer is dataCorrupted under synced
    // and voiceIDs but typeMismatch under summaries and traces. Optional reads forgive a missing
    // or null member, not an unfit one. 9223372036854775808 is one more than the largest int64. A
    // number beyond the float range, such as 1e39, is a typeMismatch under either integer rule.
    const struct {
        const char* name;
        const char* object;
        Read read;
        JSONReadRules rules;
        std::optional<Kind> failure;  // none: the member reads
    } cases[] = {
        {"missing", "{}", int64, traces, Kind::keyNotFound},
        {"missing optional", "{}", optionalUuid, synced, std::nullopt},
        {"null optional", R"({"x":null})", optionalFloat32, traces, std::nullopt},
        {"null required, synced", R"({"x":null})", string, synced, Kind::valueNotFound},
        {"null required, summaries", R"({"x":null})", int64, summaries, Kind::valueNotFound},
        {"null required, voice ids", R"({"x":null})", string, voiceIDs, Kind::typeMismatch},
        {"null required, traces", R"({"x":null})", float32, traces, Kind::typeMismatch},
        {"fraction, synced", R"({"x":40.5})", int64, synced, Kind::dataCorrupted},
        {"fraction, voice ids", R"({"x":40.5})", int64, voiceIDs, Kind::dataCorrupted},
        {"fraction, summaries", R"({"x":40.5})", int64, summaries, Kind::typeMismatch},
        {"fraction, traces", R"({"x":40.5})", optionalInt64, traces, Kind::typeMismatch},
        {"beyond int64, synced", R"({"x":1e30})", optionalInt64, synced, Kind::dataCorrupted},
        {"beyond int64, traces", R"({"x":1e30})", int64, traces, Kind::typeMismatch},
        {"integer literal beyond int64, traces", R"({"x":9223372036854775808})", int64, traces, Kind::typeMismatch},
        {"integral number", R"({"x":40.0})", int64, traces, std::nullopt},
        {"integer as a text", R"({"x":"40"})", int64, synced, Kind::typeMismatch},
        {"beyond the float range, synced", R"({"x":1e39})", float32, synced, Kind::typeMismatch},
        {"beyond the float range, traces", R"({"x":-1e39})", optionalFloat32, traces, Kind::typeMismatch},
        {"float from an integer", R"({"x":3})", float32, traces, std::nullopt},
        {"double beyond the float range", R"({"x":1e39})", number, traces, std::nullopt},
        {"double as a text", R"({"x":"1"})", number, synced, Kind::typeMismatch},
        {"UUID in lower case", R"({"x":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})", uuid, synced, std::nullopt},
        {"malformed UUID", R"({"x":"6F9619FF"})", optionalUuid, traces, Kind::dataCorrupted},
        {"UUID as a number", R"({"x":1})", uuid, traces, Kind::typeMismatch},
        {"number for a Bool", R"({"x":1})", boolean, synced, Kind::typeMismatch},
        {"not an object", "[]", string, synced, Kind::typeMismatch},
    };
    const CodingPath at = CodingPath::root("record");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JSONValue value = JSONValue::parse(c.object);
        try {
            // The reader is made inside the try as well, so for "[]" it does not matter whether
            // making it or reading from it throws.
            c.read(JSONObjectReader(value, at, c.rules));
            EXPECT_FALSE(c.failure) << "read without an error";
        } catch (const DecodingError& error) {
            // Stops a row that expected no error before the empty optional is dereferenced below.
            ASSERT_TRUE(c.failure) << error.what();
            EXPECT_EQ(error.kind(), *c.failure) << error.what();
            // When the value is no object there is no member to blame, so the path ends at
            // "record".
            EXPECT_EQ(error.pathText(), value.objectValue() ? "record.x" : "record");
        }
    }
}

TEST(JSONObjectReaderTest, ReadsEachFieldTypeAndNamesElementsByIndex) {
    const JSONValue value = JSONValue::parse(
        R"({"i":-7,"f":0.55,"d":0.1,"b":false,"s":"caf\u00e9","u":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
        R"("xs":[1,2.0,"3"]})");
    const CodingPath at = CodingPath::root();
    const JSONObjectReader reader(value, at, traces);
    EXPECT_EQ(reader.int64("i"), -7);
    EXPECT_EQ(reader.float32("f"), 0.55f);
    EXPECT_EQ(reader.number("d"), 0.1);
    EXPECT_FALSE(reader.boolean("b"));
    // The left side's escape sits in a raw string and is decoded by the JSON parser; the one on
    // this line is decoded by the compiler. Equality shows that both give the same bytes.
    EXPECT_EQ(reader.string("s"), "caf\u00e9");
    EXPECT_EQ(reader.optionalUuid("u"), platform::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(reader.optionalInt64("none"), std::nullopt);
    try {
        // The callback gets a path that already holds the element's index. 1 and 2.0 read as
        // integers, and the text "3" then fails at index 2.
        reader.elements("xs", [](const JSONValue& element, const CodingPath& path) { return int64At(element, path); });
        ADD_FAILURE() << "read without an error";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::typeMismatch);
        EXPECT_EQ(error.pathText(), "xs[2]");
    }
}

}  // namespace
}  // namespace voxwell::core
