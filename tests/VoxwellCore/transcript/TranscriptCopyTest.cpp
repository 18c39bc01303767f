/*
 * Pins the exact text that copying a transcript produces: the header lines, the speaker blocks,
 * the file name, the stored copy setting and the heading. The fixtures build turns by hand with
 * turnAt, describe the recording with header and resolve speaker keys through names, so the
 * expected strings follow from values in view. Dates mostly use a locale and a zone passed in; one
 * test instead changes TZ for the whole process and puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <optional>
#include <string>

#include "VoxwellCore/transcript/CopyFormat.h"
#include "VoxwellCore/transcript/TranscriptCopy.h"
#include "VoxwellCore/transcript/TranscriptHeading.h"
#include "VoxwellCore/transcript/TurnBuilder.h"

namespace voxwell::core {
namespace {

// 2026-03-03 09:05:00 UTC and 2026-03-05 13:07:00 UTC (python3 datetime(...).timestamp()).
const platform::Instant tuesdayMorning{1772528700.0};
// Berlin is one hour ahead of UTC on this date, so the file name cases expect 14.07.
const platform::Instant thursdayAfternoon{1772716020.0};
const platform::DateSettings london{"en_GB", "Europe/London"};

// Words start 0.5 s apart and last 0.4 s: a start of 5 with three words gives 5.0-5.4, 5.5-5.9 and
// 6.0-6.4.
Turn turnAt(std::optional<std::string> key, double start, std::vector<std::string> texts) {
    std::vector<TimedWord> words;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double t = start + 0.5 * static_cast<double>(i);
        words.push_back({texts[i], TimeRange(t, t + 0.4), false});
    }
    Turn turn = TurnBuilder::makeTurn(0, std::move(key), std::move(words));
    // makeTurn gives an empty word list the range 0 to 0, which would lose the start the caller
    // asked for.
    if (turn.words.empty()) turn.range = TimeRange(start, start);
    return turn;
}

TranscriptCopy::Header header(std::optional<std::string> title, double duration) {
    return {std::move(title), tuesdayMorning, duration, {"Anna", "Ben"}, {"\U0001F4BC Work", "\U0001F4DE Calls"}};
}

// B has no entry, so a block of B is headed by its time alone unless an override points elsewhere.
std::optional<std::string> names(std::string_view key) {
    if (key == "A") return "Anna";
    if (key == "C") return "Chlo\u00E9";
    return std::nullopt;
}

TEST(TranscriptCopyText, HeaderThenBlocks) {
    TranscriptDocument document;
    document.turns = {
        turnAt("A", 5, {"um,", "Hello", "there."}),
        turnAt("B", 65, {"uh"}),                 // only a filler: gone when fillers are removed
        turnAt(std::nullopt, 70, {}),            // no words: never a block
        turnAt("B", 75, {"Yes,", "uh.", "Right"}),
        turnAt("A", 80, {"  "}),                 // only whitespace
    };
    document.turns[3].speakerKeyOverride = "C";

    // Fillers are removed here: the full stop of "uh." takes the place of the comma in "Yes,", and
    // the turn at 65 s vanishes with its only word. 2712 s is 45 min 12 s, under an hour, so the
    // times have no hour part.
    EXPECT_EQ(TranscriptCopy::text(document, header("  Weekly sync \n", 2712), true, names, london),
              "Weekly sync\n"
              "Tue 3 Mar 2026 \u00B7 9:05 am \u00B7 45:12\n"
              "Speakers: Anna, Ben\n"
              "Tags: \U0001F4BC Work, \U0001F4DE Calls\n"
              "\n"
              "Anna \u00B7 0:05\n"
              "Hello there.\n"
              "\n"
              "Chlo\u00E9 \u00B7 1:15\n"
              "Yes. Right");
    // A duration of 3600 s puts an hour part into the header and into the block times too, so 5 s
    // reads 0:00:05. Without a title the header begins with the date.
    EXPECT_EQ(TranscriptCopy::text(document, header(std::nullopt, 3600), false, names, london),
              "Tue 3 Mar 2026 \u00B7 9:05 am \u00B7 1:00:00\n"
              "Speakers: Anna, Ben\n"
              "Tags: \U0001F4BC Work, \U0001F4DE Calls\n"
              "\n"
              "Anna \u00B7 0:00:05\n"
              "um, Hello there.\n"
              "\n"
              "0:01:05\n"  // B has no name: the time alone
              "uh\n"
              "\n"
              "Chlo\u00E9 \u00B7 0:01:15\n"
              "Yes, uh. Right");
}

TEST(TranscriptCopyText, HeaderAloneWhenNothingIsSaid) {
    TranscriptDocument document;
    document.turns = {turnAt("A", 1, {"um"}), turnAt("B", 2, {"uh."})};
    // A title of spaces counts as none, and empty speaker and tag lists leave out their lines.
    const TranscriptCopy::Header bare{"   ", tuesdayMorning, 5, {}, {}};
    EXPECT_EQ(TranscriptCopy::headerText(bare, london), "Tue 3 Mar 2026 \u00B7 9:05 am \u00B7 0:05");
    EXPECT_EQ(TranscriptCopy::text(document, bare, true, names, london), "Tue 3 Mar 2026 \u00B7 9:05 am \u00B7 0:05");
    EXPECT_EQ(TranscriptCopy::text(TranscriptDocument{}, bare, false, names, london),
              "Tue 3 Mar 2026 \u00B7 9:05 am \u00B7 0:05");
    // Without settings the dates are the user's own.
    EXPECT_EQ(TranscriptCopy::text(document, bare, false, names),
              TranscriptCopy::text(document, bare, false, names, platform::currentDateSettings()));
}

// The user's own zone as the C library reads TZ, POSIX rules included (their signs count west).
// Each expected time was made with: TZ='<value>' date -d 2026-03-03T09:05:00Z '+%H:%M'
TEST(TranscriptCopyText, HeaderAndFileNameFollowTheHostTimeZone) {
    // GMT+5 is five hours behind UTC, turning 09:05 into 4:05 am. The CET entry is still on
    // standard time, because its summer rule starts on the last Sunday of March.
    const struct {
        const char* tz;
        const char* clock;
        const char* fileName;
    } cases[] = {
        {"GMT+5", "4:05 am", "Transcript 2026-03-03 04.05.txt"},
        {"JST-9", "6:05 pm", "Transcript 2026-03-03 18.05.txt"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "10:05 am", "Transcript 2026-03-03 10.05.txt"},
        {"<+0530>-5:30", "2:35 pm", "Transcript 2026-03-03 14.35.txt"},
        {"UTC0", "9:05 am", "Transcript 2026-03-03 09.05.txt"},
    };
    const char* saved = std::getenv("TZ");
    // Copied before the loop, as setenv may overwrite or free the text that getenv points to.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ::setenv("TZ", c.tz, 1);
        // Read again in each round, after TZ has changed, so that the settings carry the new zone.
        platform::DateSettings settings = platform::currentDateSettings();
        settings.localeID = "en_GB";  // the zone is the host's; the words are fixed for the test
        const TranscriptCopy::Header header{std::nullopt, tuesdayMorning, 5, {}, {}};
        EXPECT_EQ(TranscriptCopy::headerText(header, settings), std::string("Tue 3 Mar 2026 \u00B7 ") + c.clock + " \u00B7 0:05");
        EXPECT_EQ(TranscriptCopy::fileName(std::nullopt, tuesdayMorning, settings.timeZoneID), c.fileName);
    }
    // TZ belongs to the whole process; leaving the last case in place would shift the zone for
    // tests that run later. A variable that was unset is removed again rather than set to an empty
    // text.
    if (previous) ::setenv("TZ", previous->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(TranscriptCopyText, BodyStylesAndBlocks) {
    TranscriptDocument document;
    document.turns = {turnAt("A", 5, {"One."}), turnAt("B", 9, {"Two."})};
    EXPECT_EQ(TranscriptCopy::body(document, TranscriptCopy::Style::textOnly, false, false, names), "One.\n\nTwo.");
    EXPECT_EQ(TranscriptCopy::body(document, TranscriptCopy::Style::withSpeakersAndTimes, false, false, nullptr),
              "0:05\nOne.\n\n0:09\nTwo.");
    // With fillers removed, each line is trimmed and gets a capital: "um hi" becomes "Hi", "uh ok"
    // becomes "Ok", and the line break stays.
    EXPECT_EQ(TranscriptCopy::blockText("  um hi\nuh ok ", true), "Hi\nOk");
    EXPECT_EQ(TranscriptCopy::blockText("  um hi ", false), "um hi");
    // turnBlock keeps the text untouched, outer spaces included, and rounds 59.5 s up to 1:00.
    EXPECT_EQ(TranscriptCopy::turnBlock(" as is ", "Anna", false, 59.5), "Anna \u00B7 1:00\n as is ");
    // The flag asks for the hour part even when the time is under an hour: 75 s reads 0:01:15.
    EXPECT_EQ(TranscriptCopy::turnBlock("x", std::nullopt, true, 75), "0:01:15\nx");
}

TEST(TranscriptCopyFileName, TitleOrDate) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
        std::string expected;
    };
    const std::string hundred(100, 'a');
    // 79 letters plus one joined emoji make 80 characters, so the cut falls after the emoji and
    // drops "tail"; counting code points or bytes would split the emoji.
    const std::string eightyWithFamily = std::string(79, 'b') + "\U0001F468\u200D\U0001F469\u200D\U0001F467" + "tail";
    // In "trimmed after the cut" the 80th character is a space, which goes, leaving 79 letters.
    // The extension is not counted in the 80.
    const std::vector<Case> cases = {
        {"separators", "Plan: Q3/Q4", "Plan- Q3-Q4.txt"},
        {"backslash", "a\\b", "a-b.txt"},
        {"no title", std::nullopt, "Transcript 2026-03-05 14.07.txt"},
        {"title of spaces", " \t\n ", "Transcript 2026-03-05 14.07.txt"},
        {"cut to 80 characters", hundred, std::string(80, 'a') + ".txt"},
        {"an emoji counts as one character", eightyWithFamily,
         std::string(79, 'b') + "\U0001F468\u200D\U0001F469\u200D\U0001F467.txt"},
        {"trimmed after the cut", std::string(79, 'c') + " and more", std::string(79, 'c') + ".txt"},
        {"non-ASCII kept", "\u00DCbung \u0130stanbul", "\u00DCbung \u0130stanbul.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranscriptCopy::fileName(c.title, thursdayAfternoon, "Europe/Berlin"), c.expected);
    }
}

TEST(CopyFormatSetting, StoredValuesLabelsAndStyles) {
    EXPECT_EQ(parseCopyFormat("withSpeakers"), CopyFormat::withSpeakers);
    EXPECT_EQ(parseCopyFormat("WithSpeakers"), std::nullopt);
    EXPECT_EQ(parseCopyFormat(""), std::nullopt);
    EXPECT_EQ(rawValue(CopyFormat::textOnly), "textOnly");
    EXPECT_EQ(label(CopyFormat::off), "Off");
    EXPECT_EQ(label(CopyFormat::textOnly), "Text only");
    EXPECT_EQ(label(CopyFormat::withSpeakers), "With speakers and times");
    EXPECT_EQ(TranscriptCopy::styleFor(CopyFormat::off), std::nullopt);
    EXPECT_EQ(TranscriptCopy::styleFor(CopyFormat::textOnly), TranscriptCopy::Style::textOnly);
    EXPECT_EQ(TranscriptCopy::styleFor(CopyFormat::withSpeakers), TranscriptCopy::Style::withSpeakersAndTimes);
    for (const CopyFormat format : allCopyFormats) {
        EXPECT_EQ(copyFormatFromJSON(mcp::JSONValue::parse(toJSON(format).encoded())), format);
    }
    EXPECT_EQ(toJSON(CopyFormat::off).encoded(), "\"off\"");
    EXPECT_EQ(copyFormatFromJSON(mcp::JSONValue::parse("\"Off\"")), std::nullopt);
    EXPECT_EQ(copyFormatFromJSON(mcp::JSONValue::parse("1")), std::nullopt);
}

TEST(TranscriptHeadingText, TitleAndPlaceholder) {
    EXPECT_EQ(TranscriptHeading::text("Mine", std::nullopt, "Mine", "3 Mar"), "Mine \u00B7 3 Mar");
    EXPECT_EQ(TranscriptHeading::text(std::nullopt, "Auto", "Auto", "3 Mar"), "Auto \u00B7 3 Mar");
    // With neither of the first two arguments present the third is not used, and the date stands
    // alone.
    EXPECT_EQ(TranscriptHeading::text(std::nullopt, std::nullopt, "ignored", "3 Mar"), "3 Mar");
    EXPECT_EQ(TranscriptHeading::placeholder("Auto"), "Leave it empty to use the automatic title");
    EXPECT_EQ(TranscriptHeading::placeholder(std::nullopt), "Leave it empty to show the date");
}

}  // namespace
}  // namespace voxwell::core
