// The transcript cursor's text form, read back strictly.
#include "VoxwellMCP/protocol/TranscriptCursor.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::mcp {
namespace {

// Checks format() against literal texts, then parse() both as its inverse and on malformed input.
// The fields are the turn, the word, the number of turns and an optional range end. Leading zeros
// are accepted, so a parsed text need not be reproduced exactly by format().
TEST(TranscriptCursor, WritesAndReadsItsText) {
    const TranscriptCursor open{12, 0, 40, std::nullopt};
    const TranscriptCursor ranged{12, 0, 40, 90500};
    EXPECT_EQ(open.format(), "v1.t12.w0.n40");
    EXPECT_EQ(ranged.format(), "v1.t12.w0.n40.e90500");
    EXPECT_EQ(TranscriptCursor::parse(open.format()), open);
    EXPECT_EQ(TranscriptCursor::parse(ranged.format()), ranged);
    EXPECT_NE(open, ranged);
    EXPECT_EQ(TranscriptCursor::parse("v1.t007.w0.n999999999"), (TranscriptCursor{7, 0, 999999999, std::nullopt}));
}

// A field has at most nine digits: 999999999 is read above, but the ten-digit 1234567890 is
// refused. Only ASCII digits count, so the Arabic-Indic one fails, and so do signs, spaces and
// reordered fields.
TEST(TranscriptCursor, RefusesAnythingElse) {
    for (const char* text : {"", "v2.t1.w0.n3", "v1.t1.w0", "v1.t1.w0.n3.e5.x1", "v1.t1.w0.n3.", "v1.T1.w0.n3",
                             "v1.t.w0.n3", "v1.t1234567890.w0.n3", "v1.t-1.w0.n3", " v1.t1.w0.n3", "v1.t1.w0.n3 ",
                             "v1.t1.w0.n3\n", "v1.w0.t1.n3", "v1.t\u0661.w0.n3", "v1.t1\u0301.w0.n3", "V1.t1.w0.n3",
                             "v1..t1.w0.n3", "v1.t+1.w0.n3"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TranscriptCursor::parse(text), std::nullopt);
    }
    EXPECT_EQ(TranscriptCursor::parseField("e123", 'e'), 123);
    EXPECT_EQ(TranscriptCursor::parseField("e", 'e'), std::nullopt);
    EXPECT_EQ(TranscriptCursor::parseField("t1", 'e'), std::nullopt);
}

}  // namespace
}  // namespace voxwell::mcp
