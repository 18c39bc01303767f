// Transcript pages: cuts inside a long turn, cursors, ranges, skipped turns, positions, the
// speaker legend, and paging a large mixed-script transcript within its UTF-16 budget.
#include "VoxwellMCP/protocol/TranscriptPager.h"

#include "FakeRecordingLibrary.h"
#include "VoxwellMCP/protocol/ToolError.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp {
namespace {

using testing::document;
using testing::turn;
using testing::uuid;

// Builds transcripts in memory, renders them with TranscriptPager::page and reads the resulting
// text back. The helpers take a page apart: transcriptLines picks out the turns, and nextCursor
// reads the last line, whose cursor goes into from() to ask for the following page. The budget
// applies to the transcript lines, with the summary block taking its share on a first page; the
// header is not counted. The size helper works on UTF-8 bytes, independently of the pager. The
// zone is one hour ahead of UTC on the recording date used here.
constexpr std::string_view zone = "Europe/Berlin";

// UTF-16 units counted from the UTF-8 bytes alone: a four-byte sequence is a surrogate pair,
// every other sequence one unit.
std::int64_t utf16Units(std::string_view text) {
    std::int64_t units = 0;
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Text after the last line break is added even when it is empty, so the result has at least one
// element and lastLine can call back() on it.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        out.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return out;
        at = end + 1;
    }
}

// Turn lines are recognised by the bracket that opens their position. Titles, legend lines and
// summary lines in these tests must therefore not begin with one.
std::vector<std::string> transcriptLines(std::string_view page) {
    std::vector<std::string> out;
    for (std::string& line : splitLines(page)) {
        if (line.starts_with("[")) out.push_back(std::move(line));
    }
    return out;
}

std::string lastLine(std::string_view page) { return splitLines(page).back(); }

// The cursor ends at the first space, before the hint in parentheses. An empty result means either
// that the last line offers no cursor or that its text can't be parsed, so tests that stop on it
// also check the closing line.
std::optional<TranscriptCursor> nextCursor(std::string_view page) {
    const std::string line = lastLine(page);
    constexpr std::string_view prefix = "next_cursor: ";
    if (!line.starts_with(prefix)) return std::nullopt;
    const std::size_t space = line.find(' ', prefix.size());
    return TranscriptCursor::parse(std::string_view(line).substr(prefix.size(), space - prefix.size()));
}

// The cursor comes first among the optional parameters because most calls need only that, but it
// is the last field of the aggregate. The id is taken from the transcript, so the two match.
TranscriptArguments from(const MCPTranscript& transcript, std::optional<TranscriptCursor> cursor = std::nullopt,
                         std::optional<double> start = std::nullopt, std::optional<double> end = std::nullopt) {
    return {transcript.summary.id, start, end, cursor};
}

// No generated summary is set, so first pages made from this start directly with the title, and
// the whole page budget is left for turns.
MCPRecordingSummary plainSummary(double duration, std::vector<MCPSpeaker> speakers) {
    MCPRecordingSummary s;
    s.id = uuid("11111111-2222-4333-8444-555555555555");
    s.title = "Long talk";
    s.createdAt = platform::Instant{1741080600};  // 2025-03-04T09:30:00Z
    s.duration = duration;
    s.speakers = std::move(speakers);
    return s;
}

// The two entries give different legend lines and prefixes: Dana is the user and was named by
// hand, while Sam Lee was recognised automatically and so carries "(auto)" wherever the name
// appears.
const std::vector<MCPSpeaker> twoSpeakers{
    {"S1", 1, "Dana", MCPNameStatus::named, std::nullopt, true, std::nullopt},
    {"S2", 2, "Sam Lee", MCPNameStatus::autoLabelled, std::nullopt, false, std::nullopt},
};

// Joins with single spaces and adds none at the end, so n words of k ASCII letters take n * (k +
// 1) - 1 units. The size calculations in the tests rely on this.
std::string repeated(std::string_view word, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += word;
    }
    return out;
}

// 8000 words of 0.5 s over 4000 s: the first page takes words while
// 25 (positions "[1:06:40–1:06:40] ", "Dana: ", the line break) + 5n - 1 <= 32000, so 6395 words.
MCPTranscript longTurn() {
    // The three turns cover one that must be cut, one with an automatically recognised speaker and
    // one with no speaker, which is printed without any name.
    return {plainSummary(4010, twoSpeakers), document({
                                                 turn(0, "S1", 0, 4000, repeated("blah", 8000)),
                                                 turn(1, "S2", 4001, 4003, "Thanks."),
                                                 turn(2, std::nullopt, 4004, 4006, "Bye."),
                                             })};
}

// Both pages of longTurn() begin with this same header, so a continued page can be read without
// the first. It ends with the blank line that comes before the line of turn numbers.
constexpr std::string_view longTalkHeader =
    "Long talk\n"
    "id: 11111111-2222-4333-8444-555555555555\n"
    "recorded: 2025-03-04T10:30:00+01:00 \u00B7 length 1:06:50\n"
    "speakers:\n"
    "- Dana: the user; named by the user\n"
    "- Sam Lee (auto): recognised automatically by voice; not confirmed by the user\n"
    "Names marked (auto) were recognised automatically and can be wrong.\n"
    "\n";

TEST(TranscriptPager, CutsALongTurnByWordsAndContinuesItFromTheCursor) {
    const MCPTranscript transcript = longTurn();
    // 6395 words of 0.5 s end at 3197.5 s, which is floored to 0:53:17. The cursor's word index is
    // the first word not yet shown, so the next page starts at that same time and holds the other
    // 8000 - 6395 = 1605 words.
    const std::string first = TranscriptPager::page(transcript, from(transcript), zone);
    EXPECT_EQ(first, std::string(longTalkHeader) + "Turn 1 of 3 (0:00:00\u20130:53:17 of 1:06:50).\n\n" +
                         "[0:00:00\u20130:53:17] Dana: " + repeated("blah", 6395) +
                         "\n\nnext_cursor: v1.t0.w6395.n3 (call get_transcript with this cursor and the same "
                         "recording_id for the next part)");

    const std::string second = TranscriptPager::page(transcript, from(transcript, nextCursor(first)), zone);
    EXPECT_EQ(second, std::string(longTalkHeader) + "Turns 1\u20133 of 3 (0:53:17\u20131:06:46 of 1:06:50).\n\n" +
                          "[0:53:17\u20131:06:40] Dana (continued): " + repeated("blah", 1605) + "\n" +
                          "[1:06:41\u20131:06:43] Sam Lee (auto): Thanks.\n" + "[1:06:44\u20131:06:46] Bye.\n" +
                          "\nEnd of transcript.");
}

TEST(TranscriptPager, AContinuedTurnWithoutSpeakerIsMarkedBeforeItsWords) {
    // 20000 words of two letters take 59999 units, well over one page, so the turn has to be cut.
    const MCPTranscript transcript{plainSummary(100, {}), document({turn(0, std::nullopt, 0, 100, repeated("ab", 20000))})};
    const std::string first = TranscriptPager::page(transcript, from(transcript), zone);
    const auto cursor = nextCursor(first);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->turn, 0);
    EXPECT_GT(cursor->word, 0);
    const std::vector<std::string> lines = transcriptLines(TranscriptPager::page(transcript, from(transcript, cursor), zone));
    ASSERT_EQ(lines.size(), 1u);
    // With no name to attach it to, the marker stands directly after the position and has no
    // colon; with a speaker it comes between the name and the colon.
    EXPECT_NE(lines[0].find("] (continued) ab ab"), std::string::npos) << lines[0].substr(0, 40);
}

TEST(TranscriptPager, ALineThatDoesNotFitEndsANonEmptyPageUncut) {
    // The first turn leaves `left` units; the second line is 10 units longer than that.
    const std::string firstText = repeated("x", 10000);                         // 19999 units
    const std::int64_t firstLine = utf16Units("[0:00\u20130:01] Dana: ") + 19999;  // 14 + 19999
    // Each line costs its units plus 1 for the line break. With a prefix of 18 units the first
    // line takes 20018 of the 32000 in total, which leaves 11982.
    const std::int64_t left = TranscriptPager::pageBudget - (firstLine + 1);
    const std::int64_t secondPrefix = utf16Units("[0:02\u20130:03] Dana: ");
    // The text is 11982 - 1 - 18 + 10 = 11973 letters, which makes the line cost 11992, ten more
    // than is left.
    const std::string secondText(static_cast<std::size_t>(left - 1 - secondPrefix + 10), 'y');
    const MCPTranscript transcript{plainSummary(10, twoSpeakers),
                                   document({turn(0, "S1", 0, 1, firstText), turn(1, "S1", 2, 3, secondText)})};
    const std::string page = TranscriptPager::page(transcript, from(transcript), zone);
    EXPECT_EQ(transcriptLines(page).size(), 1u);
    // Word 0 of turn 1 shows that the second turn moves to the next page as a whole and nothing of
    // it was used up here.
    EXPECT_EQ(nextCursor(page), (TranscriptCursor{1, 0, 2, std::nullopt}));
    // Ten units fewer and it fits.
    const MCPTranscript shorter{plainSummary(10, twoSpeakers),
                                document({turn(0, "S1", 0, 1, firstText), turn(1, "S1", 2, 3, secondText.substr(10))})};
    // The shorter line costs exactly the 11982 units that are left, so a page may be filled to the
    // last unit.
    EXPECT_EQ(lastLine(TranscriptPager::page(shorter, from(shorter), zone)), "End of transcript.");
}

TEST(TranscriptPager, AWordLongerThanThePageIsShownWholeOnItsOwnPage) {
    // One word of 40000 units can't fit any page. It is shown whole and over the budget, because a
    // page that left it out could not move its cursor forward and paging would never end.
    const std::string word(40000, 'w');
    const MCPTranscript transcript{plainSummary(10, twoSpeakers),
                                   document({turn(0, "S1", 0, 1, "Hi."), turn(1, "S2", 1, 2, word), turn(2, "S1", 2, 3, "Bye.")})};
    const std::string first = TranscriptPager::page(transcript, from(transcript), zone);
    // "Hi." stays alone on its page although most of the budget is unused, since the long word is
    // allowed only on a page with nothing else.
    EXPECT_EQ(transcriptLines(first).size(), 1u);
    const std::string second = TranscriptPager::page(transcript, from(transcript, nextCursor(first)), zone);
    ASSERT_EQ(transcriptLines(second).size(), 1u);
    EXPECT_EQ(transcriptLines(second)[0], "[0:01\u20130:02] Sam Lee (auto): " + word);
    // The page is already over its budget, so even the short "Bye." has to wait for the next one.
    EXPECT_EQ(nextCursor(second), (TranscriptCursor{2, 0, 3, std::nullopt}));
}

TEST(TranscriptPager, AfterTheLastWordsOfACutTurnTheCursorSkipsBlankTurns) {
    // A cut turn is the only line of its page; when it gives its last word, the page points at the
    // next turn worth showing, or ends the transcript.
    const std::string word(33000, 'w');
    // A single word of 33000 units is more than a page, so the first turn fills one by itself. The
    // turn after it holds only whitespace.
    const MCPTranscript withMore{plainSummary(100, twoSpeakers),
                                 document({turn(0, "S1", 0, 50, word), turn(1, "S1", 50, 51, " \t "),
                                           turn(2, "S2", 51, 52, "Next.")})};
    const std::string first = TranscriptPager::page(withMore, from(withMore), zone);
    EXPECT_EQ(transcriptLines(first).size(), 1u);
    // The cursor names turn 2, not the blank turn 1. Its count is still 3, because blank turns are
    // included in the number of turns.
    EXPECT_EQ(nextCursor(first), (TranscriptCursor{2, 0, 3, std::nullopt}));
    EXPECT_EQ(transcriptLines(TranscriptPager::page(withMore, from(withMore, nextCursor(first)), zone)),
              (std::vector<std::string>{"[0:51\u20130:52] Sam Lee (auto): Next."}));

    const MCPTranscript blankAfter{plainSummary(100, twoSpeakers),
                                   document({turn(0, "S1", 0, 50, word), turn(1, "S1", 50, 51, " ")})};
    // Pointing at the blank turn would send the caller to a page with nothing on it, so the
    // transcript ends here instead.
    EXPECT_EQ(lastLine(TranscriptPager::page(blankAfter, from(blankAfter), zone)), "End of transcript.");
    // Out of the requested range counts as nothing left too.
    EXPECT_EQ(lastLine(TranscriptPager::page(withMore, from(withMore, std::nullopt, std::nullopt, 51.0), zone)),
              "End of the requested range.");
}

TEST(TranscriptPager, ARangeKeepsTurnsThatOverlapIt) {
    // The range used first is 60 to 120. Turn 0 ends exactly at 60 and turn 3 starts exactly at
    // 120, so both are left out: touching a bound is not overlapping.
    const MCPTranscript transcript{plainSummary(200, twoSpeakers),
                                   document({turn(0, "S1", 40, 60, "before"), turn(1, "S1", 50, 61, "into"),
                                             turn(2, "S2", 119, 130, "out"), turn(3, "S2", 120, 125, "after")})};
    const std::string page = TranscriptPager::page(transcript, from(transcript, std::nullopt, 60.0, 120.0), zone);
    // Turns are shown whole, with their own times and words, even where they reach outside the
    // range: the first starts at 0:50, ten seconds before it.
    EXPECT_EQ(transcriptLines(page),
              (std::vector<std::string>{"[0:50\u20131:01] Dana: into", "[1:59\u20132:10] Sam Lee (auto): out"}));
    EXPECT_NE(page.find("\nTurns 2\u20133 of 4 (0:50\u20132:10 of 3:20).\n"), std::string::npos);
    EXPECT_EQ(lastLine(page), "End of the requested range.");
    // Turn 2 ends exactly at 130, the start of this range, so nothing overlaps. That gives a page
    // with a notice in place of turns, not an error.
    EXPECT_EQ(lastLine(TranscriptPager::page(transcript, from(transcript, std::nullopt, 130.0, 140.0), zone)),
              "End of the requested range.");
    EXPECT_NE(TranscriptPager::page(transcript, from(transcript, std::nullopt, 130.0, 140.0), zone)
                  .find("\n\nNo turns in the requested range.\n\n"),
              std::string::npos);
}

TEST(TranscriptPager, TheRangeEndTravelsInTheCursorInMilliseconds) {
    struct Case {
        double end;
        std::int64_t endMs;
    };
    // Milliseconds are rounded to the nearest: 120000.4 becomes 120000 and 120000.5 becomes
    // 120001. Two million seconds would be 2000000000 ms, ten digits, so the value stops at
    // 999999999, the largest that a cursor field can hold.
    for (const Case c : {Case{120.0004, 120000}, Case{120.0005, 120001}, Case{2'000'000, 999'999'999}}) {
        SCOPED_TRACE(c.end);
        // 17000 one-letter words take 33999 units, so the first page is cut and has to give a
        // cursor.
        const MCPTranscript transcript{plainSummary(10, twoSpeakers),
                                       document({turn(0, "S1", 0, 1, repeated("z", 17000)), turn(1, "S1", 1, 2, "more")})};
        const auto cursor = nextCursor(TranscriptPager::page(transcript, from(transcript, std::nullopt, std::nullopt, c.end), zone));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->endMs, c.endMs);
        // No end is passed this time, only the cursor. The closing line still speaks of the range,
        // so the end was restored from the cursor.
        EXPECT_EQ(lastLine(TranscriptPager::page(transcript, from(transcript, cursor), zone)), "End of the requested range.");
    }
}

TEST(TranscriptPager, CursorsAreCheckedAgainstTheTranscript) {
    const MCPTranscript transcript = longTurn();
    struct Case {
        TranscriptCursor cursor;
        std::string_view error;
    };
    // The fields are turn, word and count. A wrong count is reported as a changed transcript; with
    // the right count, an index must be below the number of turns, or of words in that turn. Index
    // 3 of 3 turns and word 8000 of 8000 are each one too far.
    const Case cases[] = {
        {{0, 0, 4, std::nullopt}, TranscriptPager::changedError},
        {{5, 0, 4, std::nullopt}, TranscriptPager::changedError},  // the count is checked first
        {{3, 0, 3, std::nullopt}, TranscriptArguments::cursorError},
        {{1, 1, 3, std::nullopt}, TranscriptArguments::cursorError},  // "Thanks." has one word
        {{0, 8000, 3, std::nullopt}, TranscriptArguments::cursorError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor.format());
        try {
            TranscriptPager::page(transcript, from(transcript, c.cursor), zone);
            // Reached only when page() did not throw; without this line a cursor that was wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ToolError& error) {
            EXPECT_EQ(error.text, c.error);
        }
    }
    // A cursor is not tied to its recording: another one with as many turns pages from there.
    const MCPTranscript other{plainSummary(10, twoSpeakers),
                              document({turn(0, "S1", 0, 1, "a"), turn(1, "S2", 1, 2, "b"), turn(2, "S1", 2, 3, "c")})};
    // The cursor holds no recording id, so the number of turns is all that was compared here, and
    // both transcripts have three.
    EXPECT_EQ(transcriptLines(TranscriptPager::page(other, from(other, TranscriptCursor{2, 0, 3, std::nullopt}), zone)),
              (std::vector<std::string>{"[0:02\u20130:03] Dana: c"}));
}

TEST(TranscriptPager, PositionsHaveHoursFromAnHourOn) {
    // The form is chosen once for the whole transcript, so positions on one page line up. A length
    // of 3599 s stays without hours, and 3600 s below is the first with them.
    const MCPTranscript shortOne{plainSummary(3599, twoSpeakers), document({turn(0, "S1", 61, 62, "hi")})};
    EXPECT_EQ(transcriptLines(TranscriptPager::page(shortOne, from(shortOne), zone)),
              (std::vector<std::string>{"[1:01\u20131:02] Dana: hi"}));
    const MCPTranscript longOne{plainSummary(3600, twoSpeakers), document({turn(0, "S1", 61, 62, "hi")})};
    EXPECT_EQ(transcriptLines(TranscriptPager::page(longOne, from(longOne), zone)),
              (std::vector<std::string>{"[0:01:01\u20130:01:02] Dana: hi"}));
    // A turn past the hour counts even when the stored duration is shorter.
    const MCPTranscript lateTurn{plainSummary(60, twoSpeakers), document({turn(0, "S1", 61, 62, "hi"), turn(1, "S1", 3599, 3601, "late")})};
    EXPECT_EQ(transcriptLines(TranscriptPager::page(lateTurn, from(lateTurn), zone))[0], "[0:01:01\u20130:01:02] Dana: hi");
    // The last turn ends at exactly 3600 s, so the limit includes the full hour for turn ends as
    // it does for the stored duration.
    const MCPTranscript hourTurn{plainSummary(60, twoSpeakers), document({turn(0, "S1", 61, 62, "hi"), turn(1, "S1", 3599, 3600, "late")})};
    EXPECT_EQ(transcriptLines(TranscriptPager::page(hourTurn, from(hourTurn), zone))[0], "[0:01:01\u20130:01:02] Dana: hi");
}

TEST(TranscriptPager, TheLegendStopsWithinItsBudget) {
    std::vector<MCPSpeaker> speakers;
    // The speakers are given from 40 down to 1, yet the legend starts with number 1, so it is
    // ordered by number and not by position in the list. Number 40 is the only automatically
    // recognised one.
    for (int i = 40; i >= 1; --i) {
        speakers.push_back({"K" + std::to_string(i), i, "Speaker with a rather long name number " + std::to_string(i),
                            i == 40 ? MCPNameStatus::autoLabelled : MCPNameStatus::named, std::nullopt, false,
                            "Someone who\nnamed them"});
    }
    const std::vector<std::string> lines =
        TranscriptPager::headerLines(plainSummary(10, speakers), speakers, zone);
    std::int64_t used = 0;
    std::size_t shown = 0;
    // Sums the header lines as well as the speakers, up to the "more" line, because the title, id
    // and date share this budget.
    for (const std::string& line : lines) {
        if (line.starts_with("- \u2026and ")) break;
        used += utf16Units(line) + 1;
        shown += line.starts_with("- Speaker") ? 1 : 0;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[4], "- Speaker with a rather long name number 1: named by Someone who named them");
    EXPECT_EQ(lines[lines.size() - 2], "- \u2026and " + std::to_string(40 - shown) + " more");
    // Speaker 40 is among those left out, yet the note about automatic names is still printed: it
    // depends on all speakers, not only the listed ones.
    EXPECT_EQ(lines.back(), "Names marked (auto) were recognised automatically and can be wrong.");
    // What is shown, the auto note and the reserve for the "more" line stay within 2180 units.
    EXPECT_LE(used + utf16Units(lines.back()) + 1 + 32, TranscriptPager::legendBudget);
    // One more speaker line would cost 77 units with its break, so less than 80 units of slack
    // shows that the legend did not stop early.
    EXPECT_GT(used + utf16Units(lines.back()) + 1 + 32 + 80, TranscriptPager::legendBudget);
}

// A long transcript in several scripts, paged by its cursors: every turn once, in order, each
// page within its budget.
TEST(TranscriptPager, PagingByCursorShowsEveryTurnOnceWithinTheBudget) {
    // None of these words contains a space, a colon or a bracket. The loop that takes the pages
    // apart further down depends on that.
    const std::vector<std::string> vocabulary{
        "na\u0308ive",                        // a combining mark: 6 units, 5 scalars, 7 bytes, 5 characters
        "\U0001F469\u200D\U0001F469\u200D\U0001F467",  // one family emoji: 8 units, 18 bytes, 1 character
        "\u4F1A\u8B70",                       // CJK: 2 units, 6 bytes
        "\U0001D11E",                         // a surrogate pair: 2 units, 4 bytes
        "plain", "caf\u00E9", "\U0001F1E9\U0001F1EA"};
    std::vector<core::Turn> turns;
    double time = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // Seven words with their spaces take 38 units, so 9000 words come to about 48900, more
        // than one page of 32000. The index is a multiple of 97 for 31 of the 3000 turns.
        const int count = i % 97 == 0 ? 9000 : 3 + i % 17;  // now and then a turn longer than a page
        for (int w = 0; w < count; ++w) {
            if (w > 0) text += ' ';
            text += vocabulary[static_cast<std::size_t>(i * 7 + w) % vocabulary.size()];
        }
        if (i % 50 == 7) text = "  ";  // blank turns are never shown
        const std::optional<std::string> speaker =
            i % 5 == 0 ? std::nullopt : std::optional<std::string>(i % 2 == 0 ? "S1" : "S2");
        turns.push_back(turn(i, speaker, time, time + 2 + count * 0.1, text, i % 11 == 0));
        time += 3 + count * 0.1;
    }
    // This fixture brings a generated summary, which puts a summary block on the first page. Its
    // turns and speakers are replaced, so the keys S1 and S2 resolve to the names above.
    MCPTranscript transcript = testing::planningMeeting();
    transcript.document = document(turns);
    transcript.summary.speakers = twoSpeakers;

    std::vector<std::string> expectedWords;
    std::size_t nonBlank = 0;
    for (const core::Turn& t : transcript.document.turns) {
        if (t.text().find_first_not_of(' ') == std::string::npos) continue;
        ++nonBlank;
        // The words are collected in turn order, to be compared at the end with the words read
        // back from all the pages.
        for (const core::TimedWord& w : t.words) expectedWords.push_back(w.text);
    }

    std::vector<std::string> shownWords;
    std::size_t freshLines = 0;
    std::optional<TranscriptCursor> cursor;
    std::size_t pages = 0;
    for (;; ++pages) {
        // Stops the test if the cursor ever fails to move forward; otherwise the loop would not
        // end.
        ASSERT_LT(pages, 1000u);
        const std::string page = TranscriptPager::page(transcript, from(transcript, cursor), zone);
        std::int64_t budget = TranscriptPager::pageBudget;
        if (pages == 0) {
            ASSERT_TRUE(page.starts_with("Summary (written on"));
            // On the first page the summary block uses part of the budget. Each of its lines is
            // taken off with its break, and 1 more for the blank line after it; what remains is
            // the limit for the turns.
            for (const std::string& line : splitLines(page.substr(0, page.find("\n\n")))) budget -= utf16Units(line) + 1;
            budget -= 1;
        } else {
            EXPECT_FALSE(page.starts_with("Summary"));
        }
        std::int64_t used = 0;
        for (const std::string& line : transcriptLines(page)) {
            used += utf16Units(line) + 1;
            std::string_view rest = std::string_view(line).substr(line.find("] ") + 2);
            // A line that continues a cut turn is not counted as a new one, so freshLines ends up
            // as the number of turns that were started.
            const bool continued = rest.starts_with("(continued) ") || rest.find(" (continued): ") != std::string_view::npos;
            freshLines += continued ? 0 : 1;
            // The name goes first, together with any "(continued)" inside it. Turns without a
            // speaker have no colon, and their marker of 12 characters is removed by the next
            // step.
            if (const std::size_t colon = rest.find(": "); colon != std::string_view::npos) rest.remove_prefix(colon + 2);
            if (rest.starts_with("(continued) ")) rest.remove_prefix(12);
            // The bound includes rest.size() so that the loop ends only after the last word, when
            // at becomes size + 1. A stray double or trailing space would add an empty word and
            // fail the final comparison.
            for (std::size_t at = 0; at <= rest.size();) {
                const std::size_t space = std::min(rest.find(' ', at), rest.size());
                shownWords.emplace_back(rest.substr(at, space - at));
                at = space + 1;
            }
        }
        EXPECT_LE(used, budget) << "page " << pages;
        cursor = nextCursor(page);
        if (!cursor) {
            // Tells a real end from a cursor line that could not be parsed, since nextCursor
            // returns nothing for both.
            EXPECT_EQ(lastLine(page), "End of transcript.");
            break;
        }
    }
    EXPECT_GT(pages, 20u);
    // Equal counts mean that no turn was started twice or left out. The word lists then show that
    // the cuts inside long turns neither lost nor repeated a word.
    EXPECT_EQ(freshLines, nonBlank);
    EXPECT_EQ(shownWords, expectedWords);
}

// A speaker key spelled with "é" precomposed (U+00E9) or decomposed (e, U+0301) is one key, and
// when the table lists both spellings the first speaker given is the one shown.
TEST(TranscriptPager, SpeakerKeysMatchInAnySpelling) {
    const std::string composed = "Jos\u00E9", decomposed = "Jose\u0301";
    const std::vector<MCPSpeaker> speakers{
        {composed, 1, "Dana", MCPNameStatus::named, std::nullopt, true, std::nullopt},
        {decomposed, 2, "Other", MCPNameStatus::named, std::nullopt, false, std::nullopt}};
    // The spellings differ in bytes, 5 against 6, so keys compared as raw bytes would give two
    // entries and the second lookup would find "Other".
    const TranscriptPager::SpeakerTable table = TranscriptPager::speakerTable(speakers);
    for (const std::string& key : {composed, decomposed}) {
        SCOPED_TRACE(key);
        const core::Turn spoken = turn(0, key, 0, 1, "Hola.");
        EXPECT_EQ(TranscriptPager::speakerPrefix(spoken, false, table), "Dana: ");
    }
}

}  // namespace
}  // namespace voxwell::mcp
