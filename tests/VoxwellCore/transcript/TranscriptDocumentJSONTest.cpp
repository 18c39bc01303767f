/*
 * Fixes the JSON form of a transcript in both directions. One hand-built document is compared with
 * a hand-written golden text, so writing and reading are each checked against something other than
 * the other one; round trips then cover optional fields and number precision. Refusal tests start
 * from a document that decodes, change one spot and expect DecodingError, in some cases with a
 * given kind and path. Encoding has its own refusal, TranscriptEncodingError, for times JSON
 * cannot hold.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "VoxwellCore/transcript/TranscriptDocument.h"

namespace voxwell::core {
namespace {

// Dereferences the parse result at once, so it must only get valid UUID text.
platform::Uuid uuid(const char* text) { return *platform::Uuid::parse(text); }

TranscriptDocument sampleDocument() {
    const TimedWord hello{"Hello,", {0.5, 0.75}, false};
    // Quotes must be escaped on output, while the slash, the accented letter and the ellipsis must
    // appear as they are.
    const TimedWord there{"th\u00E9re \"you\"/\u2026", {0.75, 1.25}, true};
    const TimedWord yes{"Yes.", {2, 2.5}, false};
    Turn first;
    first.id = uuid("00000000-0000-4000-8000-000000000000");
    first.speakerKey = "S1";
    first.range = {0.5, 1.25};
    first.words = {hello, there};
    first.hasOverlap = true;
    Turn second;
    // Given in lower case although the golden text has upper case, so the writer's own spelling of
    // ids shows.
    second.id = uuid("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    second.speakerKey = "S2";
    // An empty override is not a missing one: it must be written as "" and come back as present.
    second.speakerKeyOverride = "";
    second.range = {2, 2.5};
    second.words = {yes};
    TranscriptDocument document;
    // The words are stored twice, here and inside the turns, and the golden text repeats them in
    // the same way.
    document.words = {hello, there, yes};
    document.turns = {first, second};
    document.language = "en";
    document.asrModelID = "parakeet-tdt-0.6b-v3";
    return document;
}

// Written by hand: keys in the stored order, optional keys only when present, ids in upper case,
// whole numbers with a fraction part as the JSON writer puts them.
const std::string golden =
    R"({"version":1,"words":[)"
    R"({"text":"Hello,","range":{"start":0.5,"end":0.75},"isOverlap":false},)"
    R"({"text":"th)" "\u00E9" R"(re \"you\"/)" "\u2026" R"(","range":{"start":0.75,"end":1.25},"isOverlap":true},)"
    R"({"text":"Yes.","range":{"start":2.0,"end":2.5},"isOverlap":false}],)"
    R"("turns":[{"id":"00000000-0000-4000-8000-000000000000","speakerKey":"S1",)"
    R"("range":{"start":0.5,"end":1.25},"words":[)"
    R"({"text":"Hello,","range":{"start":0.5,"end":0.75},"isOverlap":false},)"
    R"({"text":"th)" "\u00E9" R"(re \"you\"/)" "\u2026" R"(","range":{"start":0.75,"end":1.25},"isOverlap":true}],)"
    R"("hasOverlap":true},)"
    R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","speakerKey":"S2","speakerKeyOverride":"",)"
    R"("range":{"start":2.0,"end":2.5},"words":[{"text":"Yes.","range":{"start":2.0,"end":2.5},"isOverlap":false}],)"
    R"("hasOverlap":false}],)"
    R"("language":"en","asrModelID":"parakeet-tdt-0.6b-v3"})";

// Compares whole strings, so a change of key order, spacing or number format fails here even if
// decoding would still accept it.
TEST(TranscriptDocumentJSON, WritesTheGoldenDocumentByteForByte) {
    EXPECT_EQ(sampleDocument().encoded(), golden);
}

TEST(TranscriptDocumentJSON, RoundTripsThroughJSON) {
    const TranscriptDocument document = sampleDocument();
    EXPECT_EQ(TranscriptDocument::decode(document.encoded()), document);
    // Decoding the golden text separately shows that the reader accepts the stored form itself and
    // not just what encoded() now writes.
    EXPECT_EQ(TranscriptDocument::decode(golden), document);

    TranscriptDocument bare = document;
    bare.language.reset();
    bare.turns[0].speakerKey.reset();
    bare.turns[1].speakerKeyOverride.reset();
    const std::string text = bare.encoded();
    EXPECT_EQ(text.find("\"language\""), std::string::npos);
    // An absent optional leaves out its key; writing null instead would change the stored form,
    // although the reader accepts null.
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(TranscriptDocument::decode(text), bare);
}

TEST(TranscriptDocumentJSON, KeepsEveryDoubleExactly) {
    TranscriptDocument document;
    // 1.0 / 3 has no finite decimal form, so the writer must give enough digits to get the same
    // double back; 1e-300 and 5e15 bring in very small and very large values.
    for (double t : {0.1, 1.0 / 3, 1e-300, 123456.789012345678, -0.0, 5e15 + 0.5}) {
        document.words.push_back({"w", TimeRange::unordered(t, t), false});
    }
    const TranscriptDocument back = TranscriptDocument::decode(document.encoded());
    ASSERT_EQ(back.words.size(), document.words.size());
    for (std::size_t i = 0; i < back.words.size(); ++i) EXPECT_EQ(back.words[i].range.start, document.words[i].range.start);
}

TEST(TranscriptDocumentJSON, ReadsAnyKeyOrderUnknownKeysAnyVersionAndStoredRanges) {
    const std::string text = R"({"asrModelID":"m","extra":[1,{"x":null}],"turns":[
        {"words":[],"hasOverlap":false,"range":{"end":2,"start":5,"unit":"s"},"speakerKey":null,
         "id":"00000000-0000-4000-8000-0000000000ff","speakerKeyOverride":null}],
        "language":null,"words":[{"isOverlap":true,"range":{"end":1e0,"start":0},"text":"x"}],"version":7})";
    const TranscriptDocument document = TranscriptDocument::decode(text);
    EXPECT_EQ(document.version, 7);
    EXPECT_EQ(document.asrModelID, "m");
    EXPECT_FALSE(document.language.has_value());
    ASSERT_EQ(document.turns.size(), 1u);
    // The last byte ff is 255, the ordinal that stableID writes in the same place.
    EXPECT_EQ(document.turns[0].id, Turn::stableID(255));
    EXPECT_FALSE(document.turns[0].speakerKey.has_value());
    EXPECT_FALSE(document.turns[0].speakerKeyOverride.has_value());
    EXPECT_EQ(document.turns[0].range.start, 5);  // not reordered
    EXPECT_EQ(document.turns[0].range.end, 2);
    EXPECT_EQ(document.words.at(0).range.end, 1);
    EXPECT_TRUE(document.words.at(0).isOverlap);
    // Version 7 survives a decode and a second encode instead of being set back to 1.
    EXPECT_NE(TranscriptDocument::decode(document.encoded()).encoded().find(R"("version":7)"), std::string::npos);
}

TEST(TranscriptDocumentJSON, RefusesMissingKeysWrongTypesAndBadIDs) {
    const std::string word = R"({"text":"a","range":{"start":0,"end":1},"isOverlap":false})";
    const std::string turn = R"({"id":"00000000-0000-4000-8000-000000000000","range":{"start":0,"end":1},"words":[)" + word +
                             R"(],"hasOverlap":false})";
    // rest goes in just before the closing brace and brings its own leading comma, so an empty
    // rest leaves out asrModelID.
    const auto document = [&](const std::string& words, const std::string& turns, const std::string& rest) {
        return R"({"version":1,"words":)" + words + R"(,"turns":)" + turns + rest + "}";
    };
    const std::string good = document("[" + word + "]", "[" + turn + "]", R"(,"asrModelID":"m")");
    // The base text has to decode first; otherwise the cases below could throw for a reason other
    // than their own edit.
    ASSERT_NO_THROW(TranscriptDocument::decode(good));

    // Changes only the first match. The words list comes before the turns, so a pattern for a
    // range or a word hits words[0], not the copy inside the turn. A pattern that is not found is
    // reported, since an unchanged text would decode.
    const auto replaced = [&](std::string from, std::string to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. The id that is not
    // a UUID is one digit short, and the form with braces is refused as well.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"version\":1,"},
        {"not an object", "[]"},
        {"empty", ""},
        {"no asrModelID", document("[]", "[]", "")},
        {"no version", replaced(R"("version":1,)", "")},
        {"no words", replaced(R"("words":[)" + word + "],", "")},
        {"turn without hasOverlap", replaced(R"(],"hasOverlap":false})", "]}")},
        {"word without isOverlap", replaced(R"(,"isOverlap":false})", "}")},
        {"range without end", replaced(R"("start":0,"end":1})", R"("start":0})")},
        {"turn without id", replaced(R"("id":"00000000-0000-4000-8000-000000000000",)", "")},
        {"fractional version", replaced(R"("version":1)", R"("version":1.5)")},
        {"version as a string", replaced(R"("version":1)", R"("version":"1")")},
        {"version beyond 64 bits", replaced(R"("version":1)", R"("version":9223372036854775808)")},
        {"start as a string", replaced(R"("start":0)", R"("start":"0")")},
        {"end as null", replaced(R"("end":1)", R"("end":null)")},
        {"text as a number", replaced(R"("text":"a")", R"("text":1)")},
        {"isOverlap as a number", replaced(R"("isOverlap":false)", R"("isOverlap":0)")},
        {"language as a number", replaced(R"("asrModelID":"m")", R"("asrModelID":"m","language":5)")},
        {"speakerKey as a bool", replaced(R"("range":{"start":0,"end":1},"words")", R"("speakerKey":true,"range":{"start":0,"end":1},"words")")},
        {"turns as an object", document("[]", "{}", R"(,"asrModelID":"m")")},
        {"id not a UUID", replaced("00000000-0000-4000-8000-000000000000", "00000000-0000-4000-8000-00000000000")},
        {"id with braces", replaced("00000000-0000-4000-8000-000000000000", "{00000000-0000-4000-8000-000000000000}")},
        {"id as a number", replaced(R"("00000000-0000-4000-8000-000000000000")", "0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(TranscriptDocument::decode(c.text), DecodingError);
    }
    // The path names the failing value from the root down. A fractional version counts as
    // dataCorrupted, not typeMismatch, although a string in place of a number is a typeMismatch;
    // text that is not JSON has an empty path.
    const struct {
        std::string text;
        DecodingError::Kind kind;
        std::string path;
    } located[] = {
        {replaced(R"("start":0,"end":1})", R"("start":0,"end":"1"})"), DecodingError::Kind::typeMismatch,
         "words[0].range.end"},
        {replaced(R"(],"hasOverlap":false})", "]}"), DecodingError::Kind::keyNotFound, "turns[0].hasOverlap"},
        {replaced("00000000-0000-4000-8000-000000000000", "x"), DecodingError::Kind::dataCorrupted, "turns[0].id"},
        {replaced(R"("version":1)", R"("version":1.5)"), DecodingError::Kind::dataCorrupted, "version"},
        {"{\"version\":1,", DecodingError::Kind::dataCorrupted, ""},
    };
    for (const auto& c : located) {
        SCOPED_TRACE(c.text);
        try {
            (void)TranscriptDocument::decode(c.text);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.pathText(), c.path);
        }
    }
}

// JSON has no form for NaN or infinity, so encoding must throw rather than write something
// unreadable. Each value is tried in the three places that hold times: the word list, a turn's
// range and a word inside a turn.
TEST(TranscriptDocumentJSON, RefusesToWriteNonFiniteTimes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        TranscriptDocument inWords = sampleDocument();
        inWords.words[2].range.end = bad;
        EXPECT_THROW((void)inWords.encoded(), TranscriptEncodingError);
        TranscriptDocument inTurn = sampleDocument();
        inTurn.turns[1].range.start = bad;
        EXPECT_THROW((void)inTurn.encoded(), TranscriptEncodingError);
        TranscriptDocument inTurnWord = sampleDocument();
        inTurnWord.turns[0].words[0].range = TimeRange::unordered(bad, bad);
        EXPECT_THROW((void)inTurnWord.encoded(), TranscriptEncodingError);
    }
}

}  // namespace
}  // namespace voxwell::core
