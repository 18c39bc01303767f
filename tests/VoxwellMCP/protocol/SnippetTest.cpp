// Search snippets: the first matching turn and the window around the match.
#include "VoxwellMCP/protocol/Snippet.h"

#include "FakeRecordingLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::mcp {
namespace {

using testing::turn;

std::string words(int count, const char* prefix = "w") {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += prefix + std::to_string(i % 10) + "x";  // four characters each: "w3x "
    }
    return out;
}

TEST(Snippet, WindowKeepsShortTextsAndCutsLongOnesAtWords) {
    EXPECT_EQ(Snippet::window(std::string(160, 'a'), "zzz"), std::string(160, 'a'));
    EXPECT_EQ(Snippet::window(std::string(159, 'a') + " ", "zzz"), std::string(159, 'a') + " ");  // not trimmed
    // 161 characters, the match at the end: the window starts at character 1, after a mark.
    EXPECT_EQ(Snippet::window(std::string(158, 'a') + "end", "end"), "\u2026" + std::string(157, 'a') + "end");
    // 400 characters, the term at position 10: from the start, ending before a word at 160 or less.
    const std::string early = "aaaaaaaaa TERM " + std::string(385, 'b');
    EXPECT_EQ(Snippet::window(early, "term"), "aaaaaaaaa TERM\u2026");
    const std::string text = words(100);  // 399 characters
    const std::string head = Snippet::window("zz " + text, "zz");
    EXPECT_TRUE(head.starts_with("zz w0x"));
    EXPECT_TRUE(head.ends_with("x\u2026"));
    EXPECT_LE(platform::graphemeCount(head), 161u);
    // Near the end: a leading mark, the window runs to the text's end and starts after a space.
    const std::string tail = Snippet::window(text + " END", "end");
    EXPECT_TRUE(tail.starts_with("\u2026w")) << tail;
    EXPECT_TRUE(tail.ends_with("w9x END"));
    // A match longer than the window starts it.
    const std::string longMatch = std::string(50, 'a') + " " + std::string(200, 'm') + " tail";
    EXPECT_EQ(Snippet::window(longMatch, std::string(170, 'M')), "\u2026" + std::string(160, 'm') + "\u2026");
    // Case-insensitive without context: a final sigma matches the term's sigma, far from the start.
    const std::string greek = std::string(300, 'a') + " ΟΔΟΣ.";
    EXPECT_EQ(Snippet::window(greek, "οδος"), "…ΟΔΟΣ.");
    // Characters, not bytes: a window of 160 emoji families.
    std::string emoji;
    for (int i = 0; i < 300; ++i) emoji += "\U0001F469\u200D\U0001F467";
    EXPECT_EQ(platform::graphemeCount(Snippet::window(emoji, "x")), 161u);
}

TEST(Snippet, MakeFindsTheFirstMatchingTurn) {
    const Snippet::SpeakerTable speakers{
        {"S1", {"S1", 1, "Dana", MCPNameStatus::named, std::nullopt, true, std::nullopt}},
        {"S3", {"S3", 3, "Speaker 3", MCPNameStatus::suggested, "Priya", false, std::nullopt}}};
    const core::TranscriptDocument doc = testing::document({
        turn(0, "S1", 1, 2, "Nothing here"),
        turn(1, "S3", 3, 4, "The BETA\nships"),
        turn(2, "S1", 5, 6, "beta again"),
        turn(3, "S9", 7, 8, "gamma"),
        turn(4, std::nullopt, 9, 10, "delta"),
    });
    EXPECT_EQ(Snippet::make(doc, {"beta"}, speakers), (MCPSnippet{3, "Speaker 3", "The BETA ships"}));
    EXPECT_EQ(Snippet::make(doc, {"gamma", "beta"}, speakers), (MCPSnippet{7, "Unknown speaker", "gamma"}));
    EXPECT_EQ(Snippet::make(doc, {"delta"}, speakers), (MCPSnippet{9, std::nullopt, "delta"}));
    EXPECT_EQ(Snippet::make(doc, {"omega"}, speakers), std::nullopt);
    EXPECT_EQ(Snippet::make(doc, {}, speakers), std::nullopt);
    EXPECT_EQ(Snippet::make(doc, {""}, speakers), std::nullopt);
}

// Texts are equal when canonically equivalent: "é" precomposed (U+00E9) or decomposed (e, U+0301).
TEST(Snippet, SpellingsOfOneTextMatch) {
    const std::string composed = "Jos\u00E9", decomposed = "Jose\u0301";
    const Snippet::SpeakerTable speakers{
        {composed, {composed, 1, "Dana", MCPNameStatus::named, std::nullopt, true, std::nullopt}},
        {decomposed, {decomposed, 2, "Other", MCPNameStatus::named, std::nullopt, false, std::nullopt}}};
    ASSERT_EQ(speakers.size(), 1u);  // both spellings are one key: the first one given is kept
    const core::TranscriptDocument doc = testing::document({
        turn(0, decomposed, 1, 2, "a cafe\u0301 au lait"),
        turn(1, composed, 3, 4, "un caf\u00E9 cr\u00E8me"),
    });
    EXPECT_EQ(Snippet::make(doc, {"caf\u00E9"}, speakers), (MCPSnippet{1, "Dana", "a cafe\u0301 au lait"}));
    EXPECT_EQ(Snippet::make(doc, {"cre\u0300me"}, speakers), (MCPSnippet{3, "Dana", "un caf\u00E9 cr\u00E8me"}));
    EXPECT_EQ(Snippet::make(doc, {"cafe"}, speakers), std::nullopt);  // "é" is not "e"

    // The window is around the match (the long words on either side do not fit).
    const std::string pad(300, 'a');
    EXPECT_EQ(Snippet::window(pad + " CAFE\u0301 " + pad, "caf\u00E9"), "\u2026CAFE\u0301\u2026");
    EXPECT_EQ(Snippet::window(pad + " CAF\u00C9 " + pad, "cafe\u0301"), "\u2026CAF\u00C9\u2026");
}

}  // namespace
}  // namespace voxwell::mcp
