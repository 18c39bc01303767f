/*
 * Feeds sample model answers through three static string functions and compares what comes back.
 * The first test covers the full cleaning, where no usable text gives nullopt; the second covers
 * telling a line that is just a label from one that carries text, and cutting a leading label off.
 * The inputs are tables, and a scoped trace names the failing one.
 */
#include "VoxwellCore/summaries/TitleCleaner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace voxwell::core {
namespace {

TEST(TitleCleanerTest, ReducesModelAnswersToTheBareTitle) {
    struct Case {
        std::string answer;
        std::optional<std::string> title;
    };
    const std::string longTitle(200, 'x');
    // Trimming repeats until nothing more comes off: the quotes around “**Plan**.” go first, then
    // the full stop, then the asterisks. It works at the two ends alone, so the inner quote in
    // “Budget” review stays. A label on its own line hands over to the next line with text, and
    // later lines are dropped.
    const std::vector<Case> cases = {
        {"Title: \u201CQuarterly Budget Review.\u201D", "Quarterly Budget Review"},
        {"**Title:**\nHiring plan for Q3", "Hiring plan for Q3"},
        {"## Title -\r\n\r\n  Roadmap  \nignored", "Roadmap"},
        {"Title:", std::nullopt},
        {"Title:\n- Launch plan", "Launch plan"},
        {"- Launch  timeline", "Launch timeline"},
        {"\u00ABRoadmap\u00BB", "Roadmap"},
        {"\u300C\u30ED\u30FC\u30C9\u30DE\u30C3\u30D7\u300D", "\u30ED\u30FC\u30C9\u30DE\u30C3\u30D7"},
        {"What went wrong?", "What went wrong?"},
        {"Budget...", "Budget"},
        {"Budget\u2026", "Budget"},
        {"Budget \u2014", "Budget"},
        {"\u201CBudget\u201D review", "Budget\u201D review"},
        {"\u201C**Plan**.\u201D", "Plan"},
        {"'`\"Plan\"`'", "Plan"},
        {"Titles of the year", "Titles of the year"},
        {"Title IX rules", "Title IX rules"},
        {"TITLE \u2014 Plan", "Plan"},
        {"title **:** plan b", "plan b"},
        // The rest is cut from the original text: its capitals stay, and a letter whose lower
        // case is longer ("İ") neither matches "title" nor shifts the cut.
        {"TITLE: \u0130stanbul Trip", "\u0130stanbul Trip"},
        {"T\u0130TLE: x", "T\u0130TLE: x"},
        {"Plan\u3002", "Plan"},
        // Characters canonically equal to a quote or a trailing mark: U+1FEF is "`", U+037E is ";".
        {"\u1FEFPlan\u037E", "Plan"},
        {"\tQ3\u00A0\u00A0plan\u3000", "Q3 plan"},
        {longTitle, longTitle},
        {"", std::nullopt},
        {"\"\u201D\u00BB", std::nullopt},
        {"***\n__\n##", std::nullopt},
        {"...!", std::nullopt},
        {"\xFFplan", "\uFFFDplan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(TitleCleaner::cleanTitle(c.answer), c.title);
    }
}

TEST(TitleCleanerTest, TellsTitleLabelsAndRemovesThem) {
    for (const char* line : {"Title:", "**TITLE**", "## Title -", "title \u2014 ", "_Title_:"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(TitleCleaner::isTitleLabel(line));
    }
    // A label line holds nothing but the word and its marks, so text after the colon, a longer
    // word or an empty line disqualifies it.
    for (const char* line : {"Title: x", "Titles", "Subtitle", "T\u0130TLE:", ""}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(TitleCleaner::isTitleLabel(line));
    }
    struct Case {
        std::string text;
        std::string rest;
    };
    // Without a separator the word counts as part of the title, so "Title" comes back whole while
    // "Title:" leaves an empty string. "Tit" is shorter than the label and must not be read past
    // its end.
    const std::vector<Case> cases = {
        {"Title: Weekly Sync", "Weekly Sync"},
        {"tItLe* - **Plan**", "Plan"},
        {"Title", "Title"},
        {"Title:", ""},
        {"Title of the year", "Title of the year"},
        {"Tit", "Tit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TitleCleaner::removeTitleLabel(c.text), c.rest);
    }
}

}  // namespace
}  // namespace voxwell::core
