/*
 * Tests how a DeviceReport is read from JSON, written back and compared. Reading is lenient about
 * missing or null top-level fields, unknown keys and a malformed job, but strict about rows and
 * wrong types, where one fault refuses the whole report. Most tests go through a helper that turns
 * a decoding failure into nullopt; one calls fromJSON directly to look at the error itself.
 */
#include "VoxwellCore/contracts/DeviceReport.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::core {
namespace {

using mcp::JSONValue;

// Written in capitals because that is the form Uuid gives back as text. It must stay a valid UUID,
// since a test below dereferences the parse result directly.
constexpr const char* device = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Only DecodingError becomes nullopt. Another type of exception passes through and fails the test,
// so it cannot be mistaken for a refused report.
std::optional<DeviceReport> read(const std::string& json) {
    try {
        return DeviceReport::fromJSON(JSONValue::parse(json));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

TEST(DeviceReportTest, AnEmptyObjectReadsAsTheDefaults) {
    const auto report = read("{}");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->v, 1);
    EXPECT_FALSE(report->auto_);
    EXPECT_FALSE(report->away);
    EXPECT_FALSE(report->name);
    EXPECT_FALSE(report->job);
    EXPECT_TRUE(report->rows.empty());
    EXPECT_EQ(*report, DeviceReport{});
    // Null reads as missing.
    EXPECT_EQ(read(R"({"v":null,"auto":null,"away":null,"name":null,"job":null,"rows":null})"), DeviceReport{});
}

TEST(DeviceReportTest, ReadsEveryField) {
    // The text mixes in an unknown key, a lowercase UUID and whole numbers written as 1.0 and 1e2.
    // These must be ignored, given back in capitals, and read as the integers 1 and 100.
    const auto report = read(std::string(R"({"v":2,"auto":true,"away":false,"name":"Mac","extra":[1],)") +
                             R"("job":{"r":")" + "e621e1f8-c36c-495a-93fc-0c247a3e6e5f" + R"(","s":-7},)" +
                             R"("rows":[{"k":"local|ollama|llama3","s":"r","f":1.0,"rs":1e2,"p":"/a","m":"M",)" +
                             R"("ctx":8192,"t":true},{"k":"apple","s":"x","f":-9223372036854775808}]})");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->v, 2);
    EXPECT_TRUE(report->auto_);
    EXPECT_EQ(report->name, "Mac");
    ASSERT_TRUE(report->job);
    EXPECT_EQ(report->job->r.text(), device);
    EXPECT_EQ(report->job->s, -7);
    ASSERT_EQ(report->rows.size(), 2u);
    const DeviceReport::Row expected{"local|ollama|llama3", "r", 1, 100, "/a", "M", 8192, true};
    EXPECT_EQ(report->rows[0], expected);
    // The row stores its key as text, and key() takes it apart at the bars into server kind and
    // model name.
    EXPECT_EQ(report->rows[0].key(), ModelKey::local(ServerKind::ollama, "llama3"));
    EXPECT_EQ(report->rows[0].status(), RowStatus::ready);
    // The smallest int64_t must survive exactly, without a detour that rounds or overflows.
    EXPECT_EQ(report->rows[1].f, INT64_MIN);
    // An unknown letter reads, has no status, and is written again as it was.
    EXPECT_EQ(report->rows[1].s, "x");
    EXPECT_FALSE(report->rows[1].status());
    EXPECT_EQ(report->rows[1].key(), ModelKey::apple());
}

// A broken job is dropped and the rows survive, whereas a broken row refuses the report even among
// good ones. Integers are judged by value, not spelling: 1e2 reads and 1.5 does not. The range is
// exact as well: 2^63 is one past the largest int64_t and is refused, while -2^63 is the smallest
// and reads even as a double.
TEST(DeviceReportTest, ReadingRules) {
    const std::string row = R"({"k":"apple","s":"r","f":1})";
    const struct {
        const char* name;
        std::string json;
        bool reads;
    } cases[] = {
        {"a bad job is dropped: a number", R"({"job":5,"rows":[)" + row + "]}", true},
        {"a bad job is dropped: no s", R"({"job":{"r":")" + std::string(device) + R"("},"rows":[)" + row + "]}", true},
        {"a bad job is dropped: bad UUID", R"({"job":{"r":"nope","s":1},"rows":[)" + row + "]}", true},
        {"a bad job is dropped: s 1.5", R"({"job":{"r":")" + std::string(device) + R"(","s":1.5},"rows":[)" + row + "]}", true},
        {"a row without f", R"({"rows":[{"k":"apple","s":"r"}]})", false},
        {"a row without k", R"({"rows":[{"s":"r","f":1}]})", false},
        {"a row with f null", R"({"rows":[{"k":"apple","s":"r","f":null}]})", false},
        {"a row that is a string", R"({"rows":["apple"]})", false},
        {"one bad row among good ones", R"({"rows":[)" + row + R"(,{"k":1,"s":"r","f":1}]})", false},
        {"optional row fields null", R"({"rows":[{"k":"apple","s":"r","f":1,"rs":null,"p":null,"m":null,"ctx":null,"t":null}]})", true},
        {"t must be a boolean", R"({"rows":[{"k":"apple","s":"r","f":1,"t":1}]})", false},
        {"t must not be a string", R"({"rows":[{"k":"apple","s":"r","f":1,"t":"true"}]})", false},
        {"auto must be a boolean", R"({"auto":0})", false},
        {"v must be an integer", R"({"v":"1"})", false},
        {"v of 1.5", R"({"v":1.5})", false},
        {"v of 2^63", R"({"v":9223372036854775808})", false},
        {"v of 1e300", R"({"v":1e300})", false},
        {"v of -2^63 as a double", R"({"v":-9.223372036854775808e18})", true},
        {"f of 1e2", R"({"rows":[{"k":"apple","s":"r","f":1e2}]})", true},
        {"ctx of 1.5", R"({"rows":[{"k":"apple","s":"r","f":1,"ctx":1.5}]})", false},
        {"rows must be an array", R"({"rows":{}})", false},
        {"name must be a string", R"({"name":3})", false},
        {"not an object", "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = read(c.json);
        EXPECT_EQ(report.has_value(), c.reads);
        // The start of the case name selects these extra checks, so a new bad-job case must keep
        // that wording to have its dropped job and surviving row verified.
        if (report && std::string(c.name).starts_with("a bad job")) {
            EXPECT_FALSE(report->job);
            EXPECT_EQ(report->rows.size(), 1u);
        }
    }
}

TEST(DeviceReportTest, ReadFailuresNameTheirPlace) {
    try {
        // Calls fromJSON directly because the helper would swallow the error. The second row lacks
        // "f", and rows count from zero, so the path is "rows[1].f".
        DeviceReport::fromJSON(JSONValue::parse(R"({"rows":[{"k":"apple","s":"r","f":1},{"k":"apple","s":"r"}]})"));
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.pathText(), "rows[1].f");
    }
}

TEST(DeviceReportTest, WritesOptionalFieldsOnlyWhenPresent) {
    const DeviceReport bare;
    // Keys come out in alphabetical order. The two flags, the rows and the version are written
    // even at their defaults, while an absent name or job leaves no key, not a null.
    EXPECT_EQ(bare.toJSON().encoded(), R"({"auto":false,"away":false,"rows":[],"v":1})");
    DeviceReport full;
    full.auto_ = true;
    full.name = "n";
    full.job = DeviceReport::Job{*platform::Uuid::parse(device), 3};
    // The unknown status letter "x" must be written unchanged. The last field is present but
    // false, so it still appears as "t":false, unlike the four empty optionals before it.
    full.rows.push_back(DeviceReport::Row{"apple", "x", 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false});
    EXPECT_EQ(full.toJSON().encoded(), std::string(R"({"auto":true,"away":false,"job":{"r":")") + device +
                                           R"(","s":3},"name":"n","rows":[{"f":1,"k":"apple","s":"x","t":false}],"v":1})");
}

TEST(DeviceReportTest, EqualityComparesTextsAsCanonicallyEquivalent) {
    DeviceReport a, b;
    // The two names hold different bytes for the same accented text: one code point here, a plain
    // "e" with a combining mark below.
    a.name = "caf\xC3\xA9";
    b.name = "cafe\xCC\x81";
    EXPECT_EQ(a, b);
    b.name = "cafe";
    EXPECT_NE(a, b);
    a.name.reset();
    b.name.reset();
    a.rows.push_back(DeviceReport::Row{"apple", "r", 1, {}, {}, {}, {}, {}});
    b.rows = a.rows;
    EXPECT_EQ(a, b);
    // A present zero is not the same as an absent value, so this alone must make the reports
    // differ.
    b.rows[0].rs = 0;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace voxwell::core
