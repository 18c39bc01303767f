/*
 * Checks how stored summary bytes are sorted into none, ready, declined, newer or unreadable, and
 * what can be read from them afterwards. The cases start from one valid record, whose JSON is
 * changed by edited and handed to StoredSummary::read, or from short JSON texts written by hand.
 * Further tests compare the record read back with the one stored and check which summaries give a
 * title.
 */
#include "VoxwellCore/summaries/StoredSummary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace voxwell::core {
namespace {

using Kind = StoredSummary::Kind;
using mcp::JSONValue;

// The values are constants, so separate calls give equal provenances; the tests that compare a
// read summary with a fresh record() depend on that. The parse result is dereferenced unchecked,
// so the literal must stay a valid UUID.
RecordingSummary::Provenance provenance() {
    return RecordingSummary::Provenance::make(*platform::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "c",
                                              "p", "m", "h1:0123456789abcdef0123456789abcdef", 1, 3, std::nullopt,
                                              platform::Instant{1.0}, RecordingSummary::How::automatic);
}

// Unedited, this reads back as ready, so an edited case gets its result from the edit alone. It
// has a title, an action item with an owner and a group covering that item, which gives the edits
// something to replace or remove.
RecordingSummary record() {
    return RecordingSummary::ready("Plan", "o", {"a"}, std::nullopt, {}, {{"t", "Ana"}},
                                   std::vector<ActionGroup>{{"G", 1}}, std::nullopt,
                                   RecordingSummary::Method::structured, provenance());
}

// One change to the stored JSON of `record()`: member `key` of the record (or, with `inBy`, of its
// provenance) written as the raw JSON text `raw`, or removed when `raw` is empty.
struct Edit {
    std::string_view key;
    std::string_view raw;
    bool inBy = false;
};

// Raw text cannot be put into a JSONValue directly, since spellings such as 1.0 or 1e3 and broken
// UTF-8 have to reach the reader exactly as written. Each replacement therefore goes in as a
// marker string first and is swapped for the raw text after encoding. For edited("v", "1.0"), v
// becomes "@0@" in the JSON and then 1.0, without quotes.
std::string edited(std::initializer_list<Edit> edits) {
    JSONValue json = record().toJSON();
    std::vector<std::string> raws;
    for (const Edit& edit : edits) {
        // Both pointers are dereferenced unchecked: the JSON must be an object and, for an inBy
        // edit, still hold the object "by".
        JSONValue::Object& object =
            edit.inBy ? *json.mutableObject()->find("by")->mutableObject() : *json.mutableObject();
        if (edit.raw.empty()) {
            object.erase(edit.key);
        } else {
            // The marker's number is the position its raw text is about to take in raws, so
            // removals, which add nothing there, do not shift the numbering.
            object.set(std::string(edit.key), "@" + std::to_string(raws.size()) + "@");
            raws.emplace_back(edit.raw);
        }
    }
    std::string text = json.encoded();
    for (std::size_t i = 0; i < raws.size(); ++i) {
        // The marker includes the quotes of the encoded string, so they disappear with it and the
        // raw text must bring its own quotes when it stands for a JSON string.
        const std::string marker = "\"@" + std::to_string(i) + "@\"";
        text.replace(text.find(marker), marker.size(), raws[i]);
    }
    return text;
}

std::string edited(std::string_view key, std::string_view raw, bool inBy = false) { return edited({{key, raw, inBy}}); }

TEST(StoredSummaryTest, ReadsTheVersionFirstAndNeverFails) {
    const std::string deep = "{\"v\":1,\"x\":" + std::string(600, '[') + std::string(600, ']') + "}";
    // C3 opens a two-byte UTF-8 sequence, but a quote follows instead of a continuation byte. The
    // rest of the record is intact, so the encoding is what makes it unreadable.
    std::string badUTF8 = edited("title", "\"Pl\xC3\"");
    struct Case {
        const char* name;
        // No value means nothing is stored, which is a different case from stored bytes of length
        // zero.
        std::optional<std::string> bytes;
        Kind kind;
    };
    // A version above 1 reads as newer even without a status, but a status that is present must be
    // text. Versions 0 and -5 are still read as records. Whole numbers may be written 1.0 or 1e3,
    // while 1.5 and 2^63, one past the largest signed 64-bit value, are unreadable. Null counts as
    // missing, which optional members allow and required ones do not. An unknown method is
    // accepted, unlike an unknown status, how or decline reason.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, Kind::none},
        {"zero bytes", "", Kind::unreadable},
        {"empty object", "{}", Kind::unreadable},
        {"only v 2", "{\"v\":2}", Kind::newer},
        {"v 7 with any status text", "{\"v\":7,\"status\":\"later\"}", Kind::newer},
        {"v 7 with a number status", "{\"v\":7,\"status\":3}", Kind::unreadable},
        {"v 2.0", "{\"v\":2.0}", Kind::newer},
        {"only v 1", "{\"v\":1}", Kind::unreadable},
        {"v as a string", edited("v", "\"1\""), Kind::unreadable},
        {"v 1.0", edited("v", "1.0"), Kind::ready},
        {"v 1.5", edited("v", "1.5"), Kind::unreadable},
        {"v true", edited("v", "true"), Kind::unreadable},
        {"v 2^63", edited("v", "9223372036854775808"), Kind::unreadable},
        {"v 0", edited("v", "0"), Kind::ready},
        {"v -5", edited("v", "-5"), Kind::ready},
        {"declined", edited("status", "\"declined\""), Kind::declined},
        {"status no raw value", edited("status", "\"draft\""), Kind::unreadable},
        {"status null", edited("status", "null"), Kind::unreadable},
        {"status missing", edited("status", ""), Kind::unreadable},
        {"extra key", edited("later", "{\"x\":[1,2]}"), Kind::ready},
        {"method names no method", edited("method", "\"draft\""), Kind::ready},
        {"null optionals", edited("title", "null"), Kind::ready},
        {"null prompt", edited("prompt", "null", true), Kind::ready},
        {"null details, groups, partial, reason",
         edited({{"keyPointDetails", "null"}, {"actionGroups", "null"}, {"partial", "null"}, {"declined", "null"}}),
         Kind::ready},
        {"null owner and group title",
         edited({{"actionItems", "[{\"owner\":null,\"text\":\"t\"}]"}, {"actionGroups", "[{\"count\":1,\"title\":null}]"}}),
         Kind::ready},
        {"required null", edited("overview", "null"), Kind::unreadable},
        {"required missing", edited("decisions", ""), Kind::unreadable},
        {"partial as text", edited("partial", "\"true\""), Kind::unreadable},
        {"key point not a text", edited("keyPoints", "[1]"), Kind::unreadable},
        {"details not lists", edited("keyPointDetails", "[\"a\"]"), Kind::unreadable},
        {"item without text", edited("actionItems", "[{\"owner\":\"Ana\"}]"), Kind::unreadable},
        {"group count 1.5", edited("actionGroups", "[{\"count\":1.5}]"), Kind::unreadable},
        {"unknown decline reason", edited("declined", "\"bored\""), Kind::unreadable},
        {"unknown how", edited("how", "\"Auto\"", true), Kind::unreadable},
        {"madeAt 1e3", edited("madeAt", "1e3", true), Kind::ready},
        {"inputsVersion 1.5", edited("inputsVersion", "1.5", true), Kind::unreadable},
        {"lower-case device", edited("device", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\"", true), Kind::ready},
        {"short device", edited("device", "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5\"", true), Kind::unreadable},
        {"braced device", edited("device", "\"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}\"", true), Kind::unreadable},
        {"escaped slash", edited("title", "\"a\\/b\""), Kind::ready},
        {"top-level array", "[" + record().encoded() + "]", Kind::unreadable},
        {"top-level null", "null", Kind::unreadable},
        {"invalid UTF-8", badUTF8, Kind::unreadable},
        {"nested too deep", deep, Kind::unreadable},
        {"not JSON", "{\"v\":1", Kind::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredSummary stored = c.bytes ? StoredSummary::read(std::string_view(*c.bytes)) : StoredSummary::read(std::nullopt);
        EXPECT_EQ(stored.kind(), c.kind);
        // A record comes with ready and declined alone, yet exists() is also true for newer and
        // unreadable bytes: something is stored even though it cannot be used.
        EXPECT_EQ(stored.record().has_value(), c.kind == Kind::ready || c.kind == Kind::declined);
        EXPECT_EQ(stored.exists(), c.kind != Kind::none);
    }
}

// Reading must not tidy the record: 30 key points, a title of 100 characters and version 0 all
// come back as they were stored.
TEST(StoredSummaryTest, ReturnsTheRecordAsStored) {
    RecordingSummary many = record();
    many.keyPoints.assign(30, "point");
    many.v = 0;
    many.title = std::string(100, 't');
    std::string bytes = many.toJSON().encoded();
    EXPECT_EQ(StoredSummary::read(bytes), StoredSummary::ready(many));

    const StoredSummary lower = StoredSummary::read(edited("device", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\"", true));
    ASSERT_TRUE(lower.record());
    EXPECT_EQ(lower.record()->by.device, record().by.device);
    // The device is parsed into a UUID, so the case of its hex digits is lost and the whole
    // summary equals the one stored in upper case.
    EXPECT_EQ(lower, StoredSummary::ready(record()));

    // Null inside list elements behaves like null at the top level: the item keeps its text
    // without an owner, and the group keeps its count without a title.
    const StoredSummary nulls = StoredSummary::read(
        edited({{"actionItems", "[{\"owner\":null,\"text\":\"t\"}]"}, {"actionGroups", "[{\"count\":1,\"title\":null}]"}}));
    ASSERT_TRUE(nulls.record());
    EXPECT_EQ(nulls.record()->actionItems, (std::vector<ActionItem>{{"t", std::nullopt}}));
    EXPECT_EQ(nulls.record()->actionGroups, (std::vector<ActionGroup>{{std::nullopt, 1}}));
    const StoredSummary absent = StoredSummary::read(edited({{"actionGroups", "null"}, {"title", "null"}, {"partial", "null"}}));
    ASSERT_TRUE(absent.record());
    EXPECT_EQ(absent.record()->actionGroups, std::nullopt);
    EXPECT_EQ(absent.record()->title, std::nullopt);
    EXPECT_EQ(absent.record()->partial, std::nullopt);
    EXPECT_EQ(StoredSummary::read(edited("v", "1.0")), StoredSummary::ready(record()));
    EXPECT_EQ(StoredSummary::read(edited("method", "\"draft\"")).record()->method, "draft");
}

TEST(StoredSummaryTest, GivesTheTitleOfReadySummariesOnly) {
    struct Case {
        std::string bytes;
        std::optional<std::string> title;
    };
    // The first title holds JSON escapes for a tab and a line feed; the run becomes one space and
    // the trailing space goes, giving "Two words". A blank title counts as none. The declined
    // record still stores the title "Plan", but readyTitle does not give it out.
    const std::vector<Case> cases = {
        {edited("title", "\"Two\\t\\nwords \""), "Two words"},
        {edited("title", "\"   \""), std::nullopt},
        {edited("title", ""), std::nullopt},
        {edited("status", "\"declined\""), std::nullopt},
        {"{\"v\":3}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(StoredSummary::read(c.bytes).readyTitle(), c.title);
    }
    EXPECT_EQ(StoredSummary::none(), StoredSummary::read(std::nullopt));
    // Neither value carries a record, so the kind alone has to tell them apart.
    EXPECT_NE(StoredSummary::newer(), StoredSummary::unreadable());
}

}  // namespace
}  // namespace voxwell::core
