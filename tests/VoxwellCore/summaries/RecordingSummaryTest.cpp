/*
 * Pins down how a recording's summary becomes stored JSON and comes back, using GoogleTest.
 * Hand-written JSON strings fix the exact bytes, and further tests check rounding of the
 * timestamp, the cutting of over-long or blank content, the read-only views, equality, and the
 * conversion from a run's outcome. Most tests copy one well-formed base record, change a few
 * fields and compare the result of cutting or encoding it. A last layer feeds hand-made and
 * pseudo-random records through encoding and StoredSummary::read, and expects to get back the same
 * record that sanitised() yields. A change to the base record therefore affects the golden text
 * and many expectations at once.
 */
#include "VoxwellCore/summaries/RecordingSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/StoredSummary.h"
#include "VoxwellCore/summaries/SummaryOutcome.h"

namespace voxwell::core {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordingSummary, outside the anonymous one. With it a failed comparison shows JSON instead of a
// raw byte dump.
void PrintTo(const RecordingSummary& record, std::ostream* out) { *out << record.toJSON().encoded(); }

namespace {

using Lines = std::vector<std::string>;
using Method = RecordingSummary::Method;
using Reason = RecordingSummary::DeclineReason;

// Parsed from lower case, while the golden strings hold the same id in upper case, so the byte
// comparisons also fix the letter case in which ids are written.
const platform::Uuid device = *platform::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");

// The default moment of 1700000000.5 seconds shows up in the ready golden as 1700000000500
// milliseconds. Passing nullopt as the prompt makes the "prompt" key disappear from the JSON,
// which the declined golden relies on.
RecordingSummary::Provenance provenance(std::optional<std::string> prompt = "p1:0123456789abcdef",
                                        double seconds = 1700000000.5,
                                        RecordingSummary::How how = RecordingSummary::How::asked) {
    return RecordingSummary::Provenance::make(device, "apple", "Apple", "foundation",
                                              "h1:0123456789abcdef0123456789abcdef", 1, 3, std::move(prompt),
                                              platform::Instant{seconds}, how);
}

// The base record mixes the optional shapes on purpose: non-ASCII text, an empty detail list
// between two filled ones, an action without an owner and a group without a title. The group
// counts 1 + 1 add up to the two action items. It already fits the limits, so a test that alters
// one field sees the effect of that field alone.
RecordingSummary readyRecord() {
    return RecordingSummary::ready("Caf\u00E9 plan", "We met in Z\u00FCrich.", {"Costs", "Hiring", "Zo\u00EB"},
                                   std::vector<Lines>{{"Rent"}, {}, {"Tea"}}, {"Keep 1.5 kg"},
                                   {{"call", "Ana"}, {"send", std::nullopt}},
                                   std::vector<ActionGroup>{{"Ops", 1}, {std::nullopt, 1}}, true, Method::structured,
                                   provenance());
}

// Written by hand; python3 agrees byte for byte:
//   json.dumps(json.loads(g), sort_keys=True, separators=(",", ":"), ensure_ascii=False) == g
const std::string readyGolden =
    "{\"actionGroups\":[{\"count\":1,\"title\":\"Ops\"},{\"count\":1}],"
    "\"actionItems\":[{\"owner\":\"Ana\",\"text\":\"call\"},{\"text\":\"send\"}],"
    "\"by\":{\"channel\":\"apple\",\"device\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"how\":\"asked\","
    "\"inputs\":\"h1:0123456789abcdef0123456789abcdef\",\"inputsVersion\":1,\"madeAt\":1700000000500,"
    "\"model\":\"foundation\",\"prompt\":\"p1:0123456789abcdef\",\"promptVersion\":3,\"provider\":\"Apple\"},"
    "\"decisions\":[\"Keep 1.5 kg\"],\"keyPointDetails\":[[\"Rent\"],[],[\"Tea\"]],"
    "\"keyPoints\":[\"Costs\",\"Hiring\",\"Zo\u00EB\"],\"method\":\"structured\","
    "\"overview\":\"We met in Z\u00FCrich.\",\"partial\":true,\"status\":\"ready\",\"title\":\"Caf\u00E9 plan\",\"v\":1}";

// Shows which keys a declined record keeps: the empty lists and the empty overview are written,
// whereas title, prompt, partial, keyPointDetails and actionGroups are left out. The madeAt of -63
// comes from the -0.0625 seconds its caller passes: -62.5 milliseconds, rounded away from zero.
std::string declinedGolden(std::string_view reason, std::string_view method) {
    return "{\"actionItems\":[],\"by\":{\"channel\":\"apple\",\"device\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\","
           "\"how\":\"auto\",\"inputs\":\"h1:0123456789abcdef0123456789abcdef\",\"inputsVersion\":1,"
           "\"madeAt\":-63,\"model\":\"foundation\",\"promptVersion\":3,\"provider\":\"Apple\"},\"decisions\":[],"
           "\"declined\":\"" +
           std::string(reason) + "\",\"keyPoints\":[],\"method\":\"" + std::string(method) +
           "\",\"overview\":\"\",\"status\":\"declined\",\"v\":1}";
}

// Goes through the JSON parser and fromJSON directly, not through StoredSummary::read, so a
// failure here points at the field mapping itself.
RecordingSummary fromGolden(const std::string& golden) { return RecordingSummary::fromJSON(mcp::JSONValue::parse(golden)); }

// Both directions are compared with fixed text. A pure round trip would still pass if writer and
// reader changed a key name together, and data already stored would then no longer match.
TEST(RecordingSummaryTest, WritesTheStoredFormByteForByte) {
    EXPECT_EQ(readyRecord().encoded(), readyGolden);
    EXPECT_EQ(fromGolden(readyGolden), readyRecord());

    struct Case {
        Reason reason;
        Method method;
        const char* reasonText;
        const char* methodText;
    };
    // Pairs three reasons with three methods, so that each spelling of either enum that appears
    // here is checked once without testing all nine combinations.
    const std::vector<Case> cases = {
        {Reason::refused, Method::structured, "refused", "structured"},
        {Reason::guardrail, Method::plainText, "guardrail", "plainText"},
        {Reason::language, Method::notesOnly, "language", "notesOnly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasonText);
        const RecordingSummary record = RecordingSummary::declinedRecord(
            c.reason, c.method, provenance(std::nullopt, -0.0625, RecordingSummary::How::automatic));
        EXPECT_EQ(record.encoded(), declinedGolden(c.reasonText, c.methodText));
        EXPECT_EQ(fromGolden(declinedGolden(c.reasonText, c.methodText)), record);
        // A declined record has nothing to cut, so sanitising must hand it back unchanged.
        EXPECT_EQ(record.sanitised(), record);
    }
}

// Line feed, tab and quotes must be written as escapes, but a slash is written plain. JSON also
// permits a slash to be escaped, so the reader has to accept both spellings as the same text.
TEST(RecordingSummaryTest, EscapesControlCharactersAndReadsEscapedSlashes) {
    RecordingSummary record = readyRecord();
    record.overview = "Line one\nline \"two\"\ta/b";
    const std::string bytes = record.encoded();
    EXPECT_NE(bytes.find("\"overview\":\"Line one\\nline \\\"two\\\"\\ta/b\""), std::string::npos);
    std::string escaped = bytes;
    // Swaps the three bytes of a/b for the escaped spelling. If the writer stopped emitting the
    // plain slash, find would return npos and replace would throw, failing the test at this point.
    escaped.replace(escaped.find("a/b"), 3, "a\\/b");
    EXPECT_EQ(fromGolden(escaped), record);
}

// Seconds are held as a double and stored as whole milliseconds in an int64_t. Converting an
// out-of-range or NaN double to an integer is undefined behaviour in C++, so such values need an
// explicit result: the nearest limit for huge or infinite input, and 0 for NaN.
TEST(RecordingSummaryTest, RoundsTheMomentToMillisecondsWithoutOverflow) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        std::int64_t madeAt;
    };
    // 0.0625 is exact in binary, so 0.0625 * 1000 is a true tie at 62.5 and proves that halves go
    // away from zero: 63 and -63, where rounding to even would give 62. 1e20 seconds is 1e23
    // milliseconds, far beyond the int64_t range of about 9.2e18.
    const std::vector<Case> cases = {
        {0.0625, 63}, {-0.0625, -63}, {1e20, top}, {-1e20, bottom}, {infinity, top}, {-infinity, bottom},
        {std::nan(""), 0}, {0.0, 0}, {1.0005, 1001}, {-1.0005, -1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const auto made = provenance(std::nullopt, c.seconds);
        EXPECT_EQ(made.madeAt, c.madeAt);
        // Sends the value through text as well. The int64_t maximum has no exact double, so a
        // reader that took numbers through double would change it.
        EXPECT_EQ(fromGolden(RecordingSummary::declinedRecord(Reason::refused, Method::structured, made).encoded()).by.madeAt,
                  c.madeAt);
    }
    RecordingSummary::Provenance at63 = provenance();
    at63.madeAt = 63;
    // Compares without tolerance: 63 milliseconds must become the very double that the literal
    // 0.063 denotes.
    EXPECT_EQ(at63.madeAtDate().secondsSince1970, 0.063);
}

// Limits count user-perceived characters, not bytes or code points, so a cut can't split a flag or
// a joined emoji. The expectations give 60 characters for titles and owners, 1200 for the
// overview, 300 for decisions and group titles, 20 for key points and action items, and 12 details
// per point.
TEST(RecordingSummaryTest, CutsToItsLimitsInCharacters) {
    const auto repeat = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::string flag = "\U0001F1E9\U0001F1EA";                         // two scalars, one character
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // ZWJ sequence, one character
    const std::string decomposed = "e\u0301";                                  // not made NFC first
    struct Case {
        const char* name;
        std::optional<std::string> title;
        std::optional<std::string> expected;
    };
    // Whitespace is collapsed and trimmed before counting, and the ideographic space U+3000 counts
    // as whitespace. Trimming happens again after the cut: 59 letters and " bc" are cut at 60
    // characters, which leaves a space at the end, and removing it gives 59. A title with nothing
    // left becomes absent, not empty.
    const std::vector<Case> titles = {
        {"collapsed", "  Weekly \t sync\n plan ", "Weekly sync plan"},
        {"only whitespace", " \n\u3000", std::nullopt},
        {"exactly 60", repeat("a", 60), repeat("a", 60)},
        {"61, a space at 60", repeat("a", 59) + " bc", repeat("a", 59)},
        {"60 flags", repeat(flag, 60), repeat(flag, 60)},
        {"61 flags", repeat(flag, 61), repeat(flag, 60)},
        {"61 families", repeat(family, 61), repeat(family, 60)},
        {"61 decomposed accents", repeat(decomposed, 61), repeat(decomposed, 60)},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Case& c : titles) {
        SCOPED_TRACE(c.name);
        RecordingSummary record = readyRecord();
        record.title = c.title;
        EXPECT_EQ(record.sanitised().title, c.expected);
    }

    RecordingSummary record = readyRecord();
    // The overview keeps its inner line break, unlike a title. The two leading spaces go before
    // counting; then 600 letters, one line break and 599 of the 899 families make exactly 1200
    // characters.
    record.overview = "  " + repeat("a", 600) + "\n" + repeat(family, 899) + " \n ";
    EXPECT_EQ(record.sanitised().overview, repeat("a", 600) + "\n" + repeat(family, 599));

    // Key points: an empty point goes with its details, details are cut to 12 non-empty ones, 20 points stay.
    record.keyPoints = {" ", "Two  words", "Many"};
    // Details belong to points by index. Dropping the blank first point must drop "lost" with it,
    // or the remaining lists would slide onto the wrong points.
    record.keyPointDetails = std::vector<Lines>{{"lost"}, {}, {}};
    // Indices 0, 5 and 10 are blank, so 12 of the 15 entries have text and all 12 stay. Blanks
    // must be removed before the limit is applied; cutting first would lose d12, d13 and d14.
    for (int i = 0; i < 15; ++i) (*record.keyPointDetails)[2].push_back(i % 5 == 0 ? "  " : "d" + std::to_string(i));
    // A fourth list for three points has no owner and is dropped.
    record.keyPointDetails->push_back({"beyond the last point"});
    RecordingSummary cut = record.sanitised();
    EXPECT_EQ(cut.keyPoints, (Lines{"Two words", "Many"}));
    ASSERT_TRUE(cut.keyPointDetails.has_value());
    EXPECT_EQ(*cut.keyPointDetails, (std::vector<Lines>{{}, {"d1", "d2", "d3", "d4", "d6", "d7", "d8", "d9", "d11", "d12", "d13", "d14"}}));
    record.keyPoints.assign(25, "p");
    // When no list holds any text after the cut, the whole field becomes absent instead of staying
    // as a row of empty lists.
    record.keyPointDetails = std::vector<Lines>{{" "}};
    cut = record.sanitised();
    EXPECT_EQ(cut.keyPoints.size(), 20u);
    EXPECT_FALSE(cut.keyPointDetails.has_value());

    // The last entry has 299 accented letters, a space and ten more letters. The cut at 300 ends
    // on that space, which is then trimmed, leaving 299.
    record.decisions = {" ", "two  words", repeat(decomposed, 299) + " " + repeat("x", 10)};
    EXPECT_EQ(record.sanitised().decisions, (Lines{"two words", repeat(decomposed, 299)}));

    // Action items: one budget of 20 over all groups, counted after empty items are dropped.
    std::vector<ActionItem> items;
    // The blank owner of item 0 becomes absent while the item stays; an item without text, set on
    // the next line, is dropped altogether.
    for (int i = 0; i < 25; ++i) items.push_back({"t" + std::to_string(i), i == 0 ? std::optional<std::string>(" ") : std::nullopt});
    items[3].text = "\t";
    record.actionItems = items;
    // The first group covers t0 to t14 and loses blank t3, so its count falls to 14. That leaves 6
    // of the 20 places for the second group, t15 to t20. Counts have to be recomputed like this,
    // because they alone tell which items belong to which group.
    record.actionGroups = std::vector<ActionGroup>{{"First", 15}, {repeat("g", 310), 10}};
    cut = record.sanitised();
    ASSERT_EQ(cut.actionItems.size(), 20u);
    EXPECT_EQ(cut.actionItems[0], (ActionItem{"t0", std::nullopt}));
    EXPECT_EQ(cut.actionItems[3].text, "t4");
    EXPECT_EQ(cut.actionItems[19].text, "t20");
    EXPECT_EQ(cut.actionGroups, (std::vector<ActionGroup>{{"First", 14}, {repeat("g", 300), 6}}));

    // Without groups the same limit of 20 applies, and the key is missing from the JSON, not
    // written as null or an empty list.
    record.actionGroups = std::nullopt;
    cut = record.sanitised();
    EXPECT_EQ(cut.actionItems.size(), 20u);
    EXPECT_FALSE(cut.actionGroups.has_value());
    EXPECT_EQ(cut.encoded().find("actionGroups"), std::string::npos);

    // A titled group left without items goes; with it the last title, so the rest is stored flat.
    record.actionItems = {{" ", std::nullopt}, {"b", repeat(flag, 61)}};
    // The single group covers just the blank item, and "b" lies beyond the declared counts. It
    // must survive nonetheless: counts that fall short may cost a heading, but not an item.
    record.actionGroups = std::vector<ActionGroup>{{"Gone", 1}};
    cut = record.sanitised();
    EXPECT_EQ(cut.actionItems, (std::vector<ActionItem>{{"b", repeat(flag, 60)}}));
    EXPECT_FALSE(cut.actionGroups.has_value());
}

// The views are read straight from the fields, without sanitising first, so they have to cope with
// bad indices, missing lists and unknown method texts.
TEST(RecordingSummaryTest, ViewsAndMethodText) {
    RecordingSummary record = readyRecord();
    EXPECT_EQ(record.methodValue(), Method::structured);
    EXPECT_EQ(record.detailsForPoint(0), Lines{"Rent"});
    EXPECT_EQ(record.detailsForPoint(1), Lines{});
    // Negative and too large indices give an empty list. The int64_t maximum is included because
    // an index check that adds to the value could overflow.
    EXPECT_EQ(record.detailsForPoint(-1), Lines{});
    EXPECT_EQ(record.detailsForPoint(3), Lines{});
    EXPECT_EQ(record.detailsForPoint(std::numeric_limits<std::int64_t>::max()), Lines{});
    EXPECT_TRUE(record.hasDetails());
    EXPECT_TRUE(record.hasGroupTitles());
    EXPECT_EQ(record.keyPointGroups(),
              (std::vector<KeyPointGroup>{{"Costs", {"Rent"}}, {"Hiring", {}}, {"Zo\u00EB", {"Tea"}}}));
    // Fields that are set but hold nothing to show, such as empty detail lists or untitled groups,
    // count as having no details and no group titles.
    record.keyPointDetails = std::vector<Lines>{{}, {}};
    record.actionGroups = std::vector<ActionGroup>{{std::nullopt, 2}};
    EXPECT_FALSE(record.hasDetails());
    EXPECT_FALSE(record.hasGroupTitles());

    // The method is kept as text. An unknown word has no enum value, yet it is written back
    // unchanged, so rewriting a record doesn't lose it.
    record.method = "draft";
    EXPECT_EQ(record.methodValue(), std::nullopt);
    EXPECT_NE(record.encoded().find("\"method\":\"draft\""), std::string::npos);
}

// U+00E9 and "e" followed by U+0301 are the same text in Unicode terms but differ in bytes, so a
// plain string comparison would fail here.
TEST(RecordingSummaryTest, ComparesTextsByCanonicalEquivalence) {
    RecordingSummary composed = readyRecord();
    RecordingSummary decomposed = readyRecord();
    decomposed.title = "Cafe\u0301 plan";
    decomposed.by.model = "foundation";
    EXPECT_EQ(composed, decomposed);
    decomposed.partial = false;
    EXPECT_NE(composed, decomposed);
    // Restores the flag so that the nested device id is the one remaining difference, which proves
    // that provenance takes part in equality.
    decomposed.partial = true;
    decomposed.by.device = platform::Uuid{};
    EXPECT_NE(composed, decomposed);
}

// Records that exercise every branch of the cut; built, not read, so they may break the limits.
std::vector<RecordingSummary> sampleRecords() {
    std::vector<RecordingSummary> records = {readyRecord(), RecordingSummary::declinedRecord(Reason::guardrail, Method::plainText, provenance())};
    RecordingSummary messy = readyRecord();
    messy.v = 0;
    messy.title = "  \u00A0";
    messy.overview = std::string(2000, 'o') + " \n";
    messy.keyPoints = {"  a  b ", "", "c"};
    // Covers four cases at once: a blank detail beside a real one, details of a blank point, an
    // empty list, and a list with no point.
    messy.keyPointDetails = std::vector<Lines>{{" ", "x"}, {"lost"}, {}, {"beyond"}};
    for (int i = 0; i < 30; ++i) messy.decisions.push_back(i % 3 ? "d " + std::to_string(i) : "\t");
    messy.actionItems.clear();
    // Every fourth item is blank, which leaves 22 of 30 with text, still above the limit of 20.
    for (int i = 0; i < 30; ++i) messy.actionItems.push_back({i % 4 ? "a" + std::to_string(i) : " ", i % 2 ? std::optional<std::string>("\n") : "Ana  B"});
    // Counts may be negative or enormous in a damaged record. Adding these up plainly would
    // overflow int64_t, so the code that deals items out to groups must bound each count first.
    // The repeated title "T" checks adjacent groups with equal names.
    messy.actionGroups = std::vector<ActionGroup>{{" ", 3}, {std::nullopt, -4}, {"T", 5}, {"T", 2}, {std::nullopt, std::numeric_limits<std::int64_t>::max()}};
    messy.partial = false;
    messy.method = "draft";
    records.push_back(messy);
    return records;
}

// Records drawn from a fixed pool of awkward pieces by a fixed-seed generator, so that every run
// checks the same few hundred shapes.
std::vector<RecordingSummary> generatedRecords() {
    // Changing the seed, or the number or order of calls to next, changes the records that follow.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the high bits because the low bits of a generator modulo 2^64 repeat after short
        // cycles. The bound must not be zero.
        return (state >> 33) % bound;
    };
    const std::vector<std::string> pool = {
        "", " ", "\t\n", "a", "  two  words ", std::string(70, 'x') + " y", std::string(310, 'z'),
        "\U0001F1E9\U0001F1EA", "e\u0301", "\u00E9", "line\nbreak", "\u3000wide\u3000", "\u200B",
        "\"quoted\" a/b"};
    const auto text = [&] { return pool[next(pool.size())]; };
    // The length runs from 0 to most inclusive, so 24 sometimes exceeds the limit of 20 points and
    // 15 the limit of 12 details.
    const auto texts = [&](std::uint64_t most) {
        std::vector<std::string> list(next(most + 1));
        for (std::string& item : list) item = text();
        return list;
    };
    const std::int64_t counts[] = {-4, 0, 1, 2, 3, 7, std::numeric_limits<std::int64_t>::max()};
    std::vector<RecordingSummary> records;
    for (int n = 0; n < 300; ++n) {
        if (next(5) == 0) {
            records.push_back(RecordingSummary::declinedRecord(Reason::refused, Method::notesOnly, provenance()));
            continue;
        }
        RecordingSummary record = readyRecord();
        record.v = static_cast<std::int64_t>(next(3)) - 1;
        record.title = next(4) ? std::optional<std::string>(text()) : std::nullopt;
        record.overview = text() + text();
        record.keyPoints = texts(24);
        record.keyPointDetails = std::nullopt;
        if (next(2)) {
            // The number of detail lists is drawn independently of the number of points, giving
            // both missing and surplus lists.
            record.keyPointDetails.emplace(next(26));
            for (Lines& details : *record.keyPointDetails) details = texts(15);
        }
        record.decisions = texts(24);
        record.actionItems.clear();
        for (std::uint64_t i = next(26); i > 0; --i) {
            record.actionItems.push_back({text(), next(2) ? std::optional<std::string>(text()) : std::nullopt});
        }
        record.actionGroups = std::nullopt;
        if (next(2)) {
            record.actionGroups.emplace(next(6));
            for (ActionGroup& group : *record.actionGroups) {
                group = {next(2) ? std::optional<std::string>(text()) : std::nullopt, counts[next(7)]};
            }
        }
        record.partial = next(3) == 0 ? std::optional<bool>(next(2) == 0) : std::nullopt;
        records.push_back(std::move(record));
    }
    return records;
}

// States two properties instead of fixed results: cutting twice equals cutting once, and writing
// then reading yields the cut record. The first matters because a record can be read and saved
// repeatedly, and its text must not shrink a little more with each save.
TEST(RecordingSummaryTest, StoredBytesReadBackAsTheCutRecord) {
    std::vector<RecordingSummary> records = sampleRecords();
    for (RecordingSummary& record : generatedRecords()) records.push_back(std::move(record));
    for (const RecordingSummary& record : records) {
        // Records the uncut input, which is the simplest way to identify a failing generated
        // record.
        SCOPED_TRACE(record.toJSON().encoded());
        const RecordingSummary cut = record.sanitised();
        EXPECT_EQ(cut.sanitised(), cut);
        const StoredSummary stored = StoredSummary::read(record.encoded());
        // The wrapper has to match the status, so a declined record can't come back as a ready
        // one.
        EXPECT_EQ(stored, record.status == RecordingSummary::Status::ready ? StoredSummary::ready(cut)
                                                                           : StoredSummary::declined(cut));
    }
}

TEST(RecordingSummaryTest, RecordOfARunOutcome) {
    const auto stored = [](const SummaryOutcome& outcome) {
        return RecordingSummary::from(outcome, provenance()).encoded();
    };
    // The trailing empty detail lists matter below: they carry no information and are dropped,
    // leaving just {"x"}.
    SummaryDraftValue draft{"T", "o", {"a", "b"}, {{"x"}, {}, {}}, {"d"}, {{"i", std::nullopt}}, {}};
    // A complete run leaves the flag out; its presence in the JSON means true.
    EXPECT_EQ(stored(SummaryOutcome::ready(draft, Method::notesOnly, false)).find("partial"), std::string::npos);
    EXPECT_NE(stored(SummaryOutcome::ready(draft, Method::notesOnly, true)).find("\"partial\":true"), std::string::npos);

    RecordingSummary record = RecordingSummary::from(SummaryOutcome::ready(draft, Method::plainText, false), provenance());
    EXPECT_EQ(record.keyPointDetails, (std::vector<Lines>{{"x"}}));
    EXPECT_EQ(record.actionGroups, std::nullopt);
    EXPECT_EQ(record.partial, std::nullopt);
    EXPECT_EQ(record.method, "plainText");
    EXPECT_EQ(record.v, 1);

    draft.keyPointDetails = {{}, {}};
    EXPECT_EQ(RecordingSummary::from(SummaryOutcome::ready(draft, Method::plainText, true), provenance()).keyPointDetails,
              std::nullopt);
    // A leading empty list has to stay, because it holds the position that ties "b" to the second
    // point.
    draft.keyPointDetails = {{}, {"b"}};
    draft.actionGroups = {{"G", 1}};
    record = RecordingSummary::from(SummaryOutcome::ready(draft, Method::structured, true), provenance());
    EXPECT_EQ(record.keyPointDetails, (std::vector<Lines>{{}, {"b"}}));
    EXPECT_EQ(record.actionGroups, (std::vector<ActionGroup>{{"G", 1}}));
    EXPECT_EQ(record.partial, true);

    EXPECT_EQ(RecordingSummary::from(SummaryOutcome::declined(Reason::language, Method::notesOnly), provenance()),
              RecordingSummary::declinedRecord(Reason::language, Method::notesOnly, provenance()));
    EXPECT_NE(SummaryOutcome::ready(draft, Method::structured, true), SummaryOutcome::ready(draft, Method::structured, false));

    // Whatever the draft, the stored form never holds an empty group list, empty details or a false flag.
    for (const SummaryDraftValue& any : {SummaryDraftValue{}, draft, SummaryDraftValue{std::nullopt, "", {}, {{}}, {}, {}, {}}}) {
        // Searches the encoded bytes, so it holds for the combined effect of conversion and
        // encoding.
        for (const bool partial : {false, true}) {
            const std::string bytes = stored(SummaryOutcome::ready(any, Method::structured, partial));
            EXPECT_EQ(bytes.find("\"partial\":false"), std::string::npos);
            EXPECT_EQ(bytes.find("\"actionGroups\":[]"), std::string::npos);
            EXPECT_EQ(bytes.find("\"keyPointDetails\":[]"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace voxwell::core
