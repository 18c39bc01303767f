// get_transcript arguments: the recording id, the range in seconds and the cursor.
#include "VoxwellMCP/protocol/TranscriptArguments.h"

#include "VoxwellMCP/protocol/ToolError.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::mcp {
namespace {

// Feeds JSON texts through TranscriptArguments::parse and checks either the fields it returns or
// the exact error text it throws. parsed() covers input that should be accepted and errorOf()
// input that should be refused. The id is checked before the cursor, and a cursor in turn replaces
// the seconds. This one id is spliced into the JSON and is also the upper-case form that parsing
// must give back.
constexpr const char* id = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";

// The members follow the id inside the same object, so the text must be empty or begin with a
// comma.
TranscriptArguments parsed(const std::string& members) {
    const JSONValue arguments = JSONValue::parse(std::string(R"({"recording_id":")") + id + "\"" + members + "}");
    return TranscriptArguments::parse(&arguments);
}

// Catches ToolError only; an exception of another type, such as one from bad JSON in a test,
// escapes and fails the test instead of passing for an argument error.
std::string errorOf(const std::string& json) {
    try {
        const JSONValue arguments = JSONValue::parse(json);
        TranscriptArguments::parse(&arguments);
    } catch (const ToolError& error) {
        return error.text;
    }
    return "<no error>";
}

TEST(TranscriptArguments, TheRecordingIdIsRequired) {
    EXPECT_THROW(TranscriptArguments::parse(nullptr), ToolError);
    for (const char* json : {"null", "[]", "{}", R"({"recording_id":5})", R"({"recording_id":""})",
                             R"({"recording_id":"{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}"})",
                             R"({"recording_id":"6F1C2A3B4D5E4F60817293A4B5C6D7E8"})"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(errorOf(json), TranscriptArguments::idError);
    }
    // The escapes are decoded by the JSON parser, so the id arrives with a real tab and line break
    // around it. These are trimmed and the letters come back in upper case.
    const JSONValue lower = JSONValue::parse(R"({"recording_id":"\t6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8 \n"})");
    EXPECT_EQ(TranscriptArguments::parse(&lower).id.text(), id);
}

TEST(TranscriptArguments, SecondsMakeANonEmptyRange) {
    struct Case {
        std::string members;
        std::optional<double> start, end;
    };
    // A negative start becomes 0. A value that is not a number is treated as absent, not as an
    // error, and the other bound still applies.
    const Case accepted[] = {
        {"", std::nullopt, std::nullopt},
        {R"(,"start_seconds":-5)", 0.0, std::nullopt},
        {R"(,"start_seconds":30,"end_seconds":30.5)", 30.0, 30.5},
        {R"(,"end_seconds":0.001)", std::nullopt, 0.001},
        {R"(,"start_seconds":"30","end_seconds":40)", std::nullopt, 40.0},
        {R"(,"start_seconds":12,"end_seconds":"40")", 12.0, std::nullopt},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.members);
        const TranscriptArguments a = parsed(c.members);
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.end, c.end);
        EXPECT_EQ(a.cursor, std::nullopt);
    }
    // The end must lie after the start, and a missing start counts as 0, so an end of 0 is refused
    // while 0.001 above is accepted.
    for (const char* members : {R"(,"end_seconds":0)", R"(,"end_seconds":-3)", R"(,"start_seconds":30,"end_seconds":30)",
                                R"(,"start_seconds":31,"end_seconds":30)"}) {
        SCOPED_TRACE(members);
        EXPECT_EQ(errorOf(std::string(R"({"recording_id":")") + id + "\"" + members + "}"), TranscriptArguments::rangeError);
    }
}

TEST(TranscriptArguments, ACursorWinsOverSecondsAndMustBeValid) {
    // These seconds would be refused as a range on their own; with a cursor they are ignored and
    // left unset.
    const TranscriptArguments a = parsed(R"(,"cursor":"v1.t3.w2.n9.e1500","start_seconds":30,"end_seconds":10)");
    EXPECT_EQ(a.cursor, (TranscriptCursor{3, 2, 9, 1500}));
    EXPECT_EQ(a.start, std::nullopt);
    EXPECT_EQ(a.end, std::nullopt);
    // A cursor that is present but null or of the wrong type is an error, unlike seconds of the
    // wrong type. Spaces around it are not trimmed as they are for the id.
    for (const char* cursor : {"null", "5", R"(" v1.t3.w2.n9")", R"("v1.t3.w2")", "{}"}) {
        SCOPED_TRACE(cursor);
        EXPECT_EQ(errorOf(std::string(R"({"recording_id":")") + id + R"(","cursor":)" + cursor + "}"),
                  TranscriptArguments::cursorError);
    }
    // The id is checked first.
    EXPECT_EQ(errorOf(R"({"cursor":"bad"})"), TranscriptArguments::idError);
}

}  // namespace
}  // namespace voxwell::mcp
