// list_recordings arguments: words, filters, limits, cursors, and dates read in the user's time
// zone (two zones, across their daylight-saving changes; the machine's own zone plays no part).
// Expected instants were made with python3's zoneinfo, e.g.
//   datetime.fromisoformat("2025-03-30T00:00").replace(tzinfo=ZoneInfo("Europe/Berlin")).timestamp()
#include "VoxwellMCP/protocol/ListArguments.h"

#include "VoxwellMCP/protocol/ToolError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxwell::mcp {
namespace {

// Turns the JSON text into a value and passes its address, since ListArguments::parse takes a
// pointer that may also be null. A ToolError is not caught here, so a test that expects one goes
// through errorOf instead.
ListArguments parsed(const std::string& json, std::string_view zone = "Europe/Berlin") {
    const JSONValue arguments = JSONValue::parse(json);
    return ListArguments::parse(&arguments, zone);
}

// Gives the text of the ToolError that parsing throws. Input that parses yields "<no error>",
// which matches no expected text, so a test fails on wrongly accepted input. An exception of
// another type escapes and fails the test by itself.
std::string errorOf(const std::string& json, std::string_view zone = "Europe/Berlin") {
    try {
        parsed(json, zone);
    } catch (const ToolError& error) {
        return error.text;
    }
    return "<no error>";
}

const ListArguments defaults{};

TEST(ListArguments, MissingOrNonObjectArgumentsGiveTheDefaults) {
    EXPECT_EQ(ListArguments::parse(nullptr, "UTC"), defaults);
    EXPECT_EQ(parsed("[1,2]"), defaults);
    EXPECT_EQ(parsed("null"), defaults);
    // A value of the wrong type counts as missing, and an unknown key is ignored. That holds for
    // the dates too: the number 7 leaves from_date unset, while a string that is no date is an
    // error.
    EXPECT_EQ(parsed(R"({"query":5,"speaker":true,"tag":[],"from_date":7,"to_date":null,"limit":"12","other":1})"),
              defaults);
    EXPECT_EQ(defaults.limit, 20);
    EXPECT_EQ(defaults.offset, 0);
}

TEST(ListArguments, QueryWordsSpeakerAndTag) {
    // The escapes sit in a raw string, so the JSON parser decodes them, not the compiler. Tabs, CR
    // LF and U+2028 all separate words. Query words are lowercased and ß stays one letter; speaker
    // and tag are only trimmed and keep their case.
    const ListArguments a = parsed(R"({"query":"  Beta\t\tLAUNCH\r\n\u2028Straße  ","speaker":"  Sam Lee \n","tag":" 🚀 Launch "})");
    EXPECT_EQ(a.terms, (std::vector<std::string>{"beta", "launch", "straße"}));
    EXPECT_EQ(a.speaker, "Sam Lee");
    EXPECT_EQ(a.tag, "\U0001F680 Launch");
    // U+3000, the ideographic space, is trimmed like any other blank. A speaker or tag with
    // nothing left becomes nullopt rather than an empty filter.
    const ListArguments blank = parsed(R"({"query":" \n\t ","speaker":"   ","tag":"\u3000"})");
    EXPECT_TRUE(blank.terms.empty());
    EXPECT_EQ(blank.speaker, std::nullopt);
    EXPECT_EQ(blank.tag, std::nullopt);
}

TEST(ListArguments, LimitsAreClamped) {
    struct Case {
        const char* limit;
        std::int64_t expected;
    };
    // Whole numbers are clamped to 1 through 50: -7 gives 1 and 51 gives 50. 12.0 counts as whole.
    // What can't be read as a 64-bit integer (12.5, a quoted "12", 1e300) falls back to the
    // default of 20 instead of being clamped.
    for (const Case c : {Case{"0", 1}, Case{"-7", 1}, Case{"51", 50}, Case{"12.0", 12}, Case{"12.5", 20},
                         Case{"\"12\"", 20}, Case{"1e300", 20}, Case{"9223372036854775807", 50}, Case{"50", 50}}) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(parsed(std::string(R"({"limit":)") + c.limit + "}").limit, c.expected);
    }
}

TEST(ListArguments, ListCursors) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> offset;
    };
    // A cursor is a lowercase "o" and one to six ASCII digits, with nothing around them. So
    // o999999 is the largest offset and seven digits are refused. The last two entries hold an
    // Arabic-Indic digit and a combining accent between the "o" and the "0".
    const Case cases[] = {
        {"o0", 0}, {"o000020", 20}, {"o999999", 999999}, {"o", std::nullopt}, {"o1234567", std::nullopt},
        {"O20", std::nullopt}, {" o20", std::nullopt}, {"o20 ", std::nullopt}, {"o-1", std::nullopt},
        {"o2a", std::nullopt}, {"", std::nullopt}, {"o\u0661", std::nullopt}, {"o\u03010", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ListArguments::parseCursor(c.text), c.offset);
    }
    EXPECT_EQ(parsed(R"({"cursor":"o40"})").offset, 40);
    // Unlike the other arguments, a cursor that is present but unusable is an error, even when it
    // is null or a number.
    for (const char* bad : {R"({"cursor":20})", R"({"cursor":null})", R"({"cursor":"o"})", R"({"cursor":" o1"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf(bad), ListArguments::cursorError);
    }
}

TEST(ListArguments, DatesAreReadInTheUsersTimeZone) {
    struct Case {
        std::string zone;
        std::string from, to;
        double fromSeconds, toSeconds;
    };
    // A plain to_date includes its day, so it becomes the start of the next day there: 1743372000
    // - 1743289200 = 82800 seconds, or 23 hours, for the first row. The second row ends exactly
    // where the first begins.
    const Case cases[] = {
        // Berlin moves its clocks forward on 30 March 2025: that day has 23 hours.
        {"Europe/Berlin", "2025-03-30", "2025-03-30", 1743289200, 1743372000},
        {"Europe/Berlin", "2025-03-29", "2025-03-29", 1743202800, 1743289200},
        // ... and back on 26 October: 25 hours.
        {"Europe/Berlin", "2025-10-26", "2025-10-26", 1761429600, 1761519600},
        // New York's changes fall on other days.
        {"America/New_York", "2025-03-09", "2025-03-09", 1741496400, 1741579200},
        {"America/New_York", "2025-03-30", "2025-03-30", 1743307200, 1743393600},
        {"America/New_York", "2025-11-02", "2025-11-02", 1762056000, 1762146000},
        // Date-times: the internet forms carry their own offset; local ones are wall-clock times,
        // and an end is one second after the instant.
        {"Europe/Berlin", " 2025-03-04T10:00:00Z ", "2025-03-04T10:00:00Z", 1741082400, 1741082401},
        {"America/New_York", "2025-03-04T10:00:00+05:30", "2025-03-04T10:00:00.250+05:30", 1741062600, 1741062601.25},
        {"Europe/Berlin", "2025-03-04T10:00", "2025-03-04T10:00:00", 1741078800, 1741078801},
        {"America/New_York", "2025-03-04T10:00", "2025-03-04T10:00:00.500", 1741100400, 1741100401.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone + " " + c.from + " " + c.to);
        const ListArguments a = parsed(R"({"from_date":")" + c.from + R"(","to_date":")" + c.to + R"("})", c.zone);
        // The instants are compared exactly; the fractions .25 and .5 used above have exact binary
        // values, so no tolerance is needed.
        EXPECT_EQ(a.from, platform::Instant{c.fromSeconds});
        EXPECT_EQ(a.to, platform::Instant{c.toSeconds});
    }
}

TEST(ListArguments, DatesThatReadAsNoneAreRefused) {
    // Empty and blank strings are refused here, although a blank speaker or tag merely means no
    // filter. Days that don't exist, such as 30 February, are refused and not rolled over into
    // March.
    for (const char* text : {"2025-3-04", "2025-03-4", "2025-02-30", "2025-13-01", "2025-00-10", "", "   ", "yesterday",
                             "25-03-04", "2025-03-04-01", "2025/03/04", "\u0662\u0660\u0662\u0665-03-04",
                             "2025-03-04T25:00", "2025-03-04T10:00:00+5", "2025-03-04T10:00:00+0530",
                             "2025-03-04T10:00:00+05:3", "2025-03-04 10:00", "2025-03-04T10:00Z",
                             // Internet date-times have a fixed shape, whatever the formatter reads.
                             "2025-3-04T10:00:00Z", "20255-03-04T10:00:00Z", "2025-03-04T10:00:00 +05:30",
                             "2025-03-04T10:00:00.Z", "2025-03-04T10:00:00z"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorOf(std::string(R"({"from_date":")") + text + R"("})"), ListArguments::dateError);
        EXPECT_EQ(errorOf(std::string(R"({"to_date":")") + text + R"("})"), ListArguments::dateError);
    }
    // The first error wins: dates are read before the cursor.
    EXPECT_EQ(errorOf(R"({"cursor":"bad","from_date":"bad"})"), ListArguments::dateError);
}

TEST(ListArguments, DaysRoundTripThroughTheCalendar) {
    const platform::DateSettings berlin{"en_US_POSIX", "Europe/Berlin", "gregorian"};
    // Midnight in Berlin is 23:00 UTC on 28 February, as winter time is one hour ahead.
    EXPECT_EQ(ListArguments::parseDay("2024-02-29", berlin), platform::Instant{1709161200});
    EXPECT_EQ(ListArguments::parseDay("2025-02-29", berlin), std::nullopt);
    EXPECT_EQ(ListArguments::parseDay("0000-01-01", berlin), std::nullopt);
    // São Paulo skipped its midnight on 4 November 2018: the day starts at 01:00 (03:00 UTC).
    const platform::DateSettings saoPaulo{"en_US_POSIX", "America/Sao_Paulo", "gregorian"};
    EXPECT_EQ(ListArguments::parseDay("2018-11-04", saoPaulo), platform::Instant{1541300400});
}

TEST(ListArguments, TheQueryCopiesEveryField) {
    const ListArguments a = parsed(R"({"query":"a b","speaker":"S","tag":"T","from_date":"2025-03-30","limit":3,"cursor":"o6"})");
    // The query takes its fields by position: terms, speaker, from, to, tag, offset, limit. The 6
    // from the cursor therefore stands before the limit of 3, and the missing to_date stays
    // nullopt.
    EXPECT_EQ(a.query(), (MCPRecordingQuery{{"a", "b"}, "S", a.from, std::nullopt, "T", 6, 3}));
}

}  // namespace
}  // namespace voxwell::mcp
