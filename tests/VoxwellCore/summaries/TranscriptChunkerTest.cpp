/*
 * Drives the splitting of transcript lines into chunks that stay within a token budget, from the
 * text helpers up to the whole run. A run gathers lines by an estimate of characters times a
 * ratio, asks the counter for the real size, and halves whatever measures too large. The first
 * measurement of a well-filled candidate also corrects the ratio, which stays in the chunker
 * object. A fake counter supplies the sizes and logs the texts it sees, so the tests can check the
 * order and number of measurements as well as the chunks.
 */
#include "VoxwellCore/summaries/TranscriptChunker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "VoxwellCore/base/CancellationError.h"
#include "VoxwellCore/contracts/LanguageError.h"

namespace voxwell::core {
namespace {

using Line = SummaryInput::Line;
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();

/// A token counter that logs every text it is given and answers from a script, then by a ratio.
struct FakeCounter {
    // Answers are used up from the front; once they run out, the byte ratio takes over.
    std::deque<std::int64_t> scripted;
    double tokensPerByte = 0.25;
    std::vector<std::string> calls;

    TranscriptChunker::TokenCounter function() {
        // The function keeps a pointer to this counter, so the counter must outlive it and stay in
        // place. Copies of the function share one script and one log.
        return [this](const std::string& text) {
            calls.push_back(text);
            if (!scripted.empty()) {
                const std::int64_t answer = scripted.front();
                scripted.pop_front();
                return answer;
            }
            return static_cast<std::int64_t>(std::ceil(static_cast<double>(text.size()) * tokensPerByte));
        };
    }
};

/// A line whose rendered form "S: ..." has exactly `weight` characters.
Line lineOfWeight(std::size_t weight, char fill = 'x') { return {"S", std::string(weight - 3, fill)}; }

std::vector<std::string> texts(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& line : lines) out.push_back(line.text);
    return out;
}

TEST(TranscriptChunkerTest, SplitsSentences) {
    struct Case {
        std::string text;
        std::vector<std::string> sentences;
    };
    const std::vector<Case> cases = {
        {"It weighs 3.5 kg. Fine", {"It weighs 3.5 kg.", "Fine"}},
        {"He left.) Then", {"He left.)", "Then"}},
        {"e.g. this", {"e.g.", "this"}},
        {"Really?! \"Yes.\" \u00BBNo\u2026\u00AB ok", {"Really?!", "\"Yes.\"", "\u00BBNo\u2026\u00AB ok"}},
        {"\u65E5\u3002\u672C\u3002 \u8A9E\uFF01\n\u6587\uFF1F", {"\u65E5\u3002\u672C\u3002", "\u8A9E\uFF01", "\u6587\uFF1F"}},
        {"One.\n   Two.\tThree.", {"One.", "Two.", "Three."}},
        {"  \t lead and trail \u3000 ", {"lead and trail"}},
        {"A.  B.", {"A.", "B."}},
        {"Line\nbreak", {"Line\nbreak"}},
        {"", {}},
        {" . ", {"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TranscriptChunker::splitSentences(c.text), c.sentences);
    }
}

TEST(TranscriptChunkerTest, PacksPiecesAndSplitsLongLines) {
    // The joining space counts: "aa bb" fills the 5 exactly, so "cc" opens a new piece.
    EXPECT_EQ(TranscriptChunker::packPieces({"aa", "bb", "cc", "d"}, 5), (std::vector<std::string>{"aa bb", "cc d"}));
    // A piece longer than the room is cut by characters, and its remainder can still take the next
    // piece: "g" and "h" join as "g h".
    EXPECT_EQ(TranscriptChunker::packPieces({"abcdefg", "h"}, 3), (std::vector<std::string>{"abc", "def", "g h"}));
    EXPECT_EQ(TranscriptChunker::packPieces({"ab", "cdefgh"}, 3), (std::vector<std::string>{"ab", "cde", "fgh"}));
    // A letter with a combining accent counts as one character and is never cut in two, so two of
    // them fill a room of 2.
    EXPECT_EQ(TranscriptChunker::packPieces({"e\u0301e\u0301e\u0301"}, 2), (std::vector<std::string>{"e\u0301e\u0301", "e\u0301"}));
    // A room of 0 is raised to 1; otherwise no character could ever be placed.
    EXPECT_EQ(TranscriptChunker::packPieces({"ab"}, 0), (std::vector<std::string>{"a", "b"}));

    struct Case {
        const char* name;
        Line line;
        std::int64_t maximum;
        std::vector<std::string> texts;
    };
    // The room is the maximum less the speaker's length and 2 for ": ", and at least 1. Zoe with a
    // combining accent counts as 3, so 7 - 3 - 2 leaves 2. A sentence that has to be packed by
    // words shares no piece with its neighbours: "eee. Ok." would fit in 8, yet the two stay
    // apart.
    const std::vector<Case> cases = {
        {"50 letters in a room of 20", {"S", std::string(50, 'a')}, 23,
         {std::string(20, 'a'), std::string(20, 'a'), std::string(10, 'a')}},
        {"sentences packed whole", {"S", "One two. Three. Four five six. Seven."}, 3 + 15,
         {"One two. Three.", "Four five six.", "Seven."}},
        {"a long sentence packs its words", {"S", "Hi. aaa bbb ccc ddd eee. Ok."}, 3 + 8, {"Hi.", "aaa bbb", "ccc ddd", "eee.", "Ok."}},
        {"speaker as long as the maximum leaves a room of 1", {"Alexander", "ab cd"}, 5, {"a", "b", "c", "d"}},
        {"decomposed speaker counts in NFC", {"Zoe\u0301", "abcd"}, 7, {"ab", "cd"}},
        {"no sentences, no lines", {"S", " \t\u3000 "}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Line> lines = TranscriptChunker::splitLongLine(c.line, c.maximum);
        EXPECT_EQ(texts(lines), c.texts);
        for (const Line& line : lines) EXPECT_EQ(line.speaker, c.line.speaker);
    }
}

TEST(TranscriptChunkerTest, BalancesSplits) {
    // Rendered weights 9, 9, 9 give wᵢ = 10 each: both splits are 10 from the middle, the first wins.
    EXPECT_EQ(TranscriptChunker::balancedSplitIndex({lineOfWeight(9), lineOfWeight(9), lineOfWeight(9)}), 1u);
    // With one line there is nothing to balance, and the result equals the line count, so the
    // right side is empty.
    EXPECT_EQ(TranscriptChunker::balancedSplitIndex({lineOfWeight(9)}), 1u);
    // With a line break added, the weights are 6, 6 and 31. Splitting after the first gives 6
    // against 37, after the second 12 against 31, so the second is nearer to even.
    EXPECT_EQ(TranscriptChunker::balancedSplitIndex({lineOfWeight(5), lineOfWeight(5), lineOfWeight(30)}), 2u);
    EXPECT_EQ(TranscriptChunker::balancedSplitIndex({lineOfWeight(30), lineOfWeight(5), lineOfWeight(5)}), 1u);

    struct Case {
        std::string text;
        std::optional<std::pair<std::string, std::string>> halves;
    };
    // A line is halved between sentences if it has several, otherwise between words, at the most
    // even point. The words of the second case weigh 4, 4, 6 and 5 with their separators, so 8
    // against 11 wins, and joining them again turns the double space and the tab into single
    // spaces. A single word cannot be halved.
    const std::vector<Case> cases = {
        {"A. B. C.", std::pair<std::string, std::string>{"A.", "B. C."}},
        {"one two  three\tfour", std::pair<std::string, std::string>{"one two", "three four"}},
        {"Long first sentence here. B. C.", std::pair<std::string, std::string>{"Long first sentence here.", "B. C."}},
        {"single", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto halves = TranscriptChunker::halveLine({"S", c.text});
        // Both sides must agree here before either optional is read below.
        ASSERT_EQ(halves.has_value(), c.halves.has_value());
        if (halves) {
            EXPECT_EQ(halves->first, (Line{"S", c.halves->first}));
            EXPECT_EQ(halves->second, (Line{"S", c.halves->second}));
        }
    }
}

TEST(TranscriptChunkerTest, EmptyInputAndBudgetBelowOne) {
    FakeCounter counter;
    TranscriptChunker chunker;
    EXPECT_TRUE(chunker.chunk({}, 1, counter.function()).empty());
    EXPECT_TRUE(counter.calls.empty());
    // The budget is checked before the lines, so even an empty transcript is refused. The error
    // reports the budget as 0 for negative values too.
    for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{-1}, minInt}) {
        try {
            chunker.chunk({}, budget, counter.function());
            ADD_FAILURE() << "no error for " << budget;
        } catch (const LanguageError& error) {
            EXPECT_EQ(error, LanguageError::contextExceeded(0, 0));
        }
    }
}

TEST(TranscriptChunkerTest, ShortTranscriptIsOneChunkWithoutCalibration) {
    FakeCounter counter;
    TranscriptChunker chunker;
    const std::vector<Line> lines = {{"A", "hello there"}, {"B", "hi"}};
    const auto chunks = chunker.chunk(lines, 1000, counter.function());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].lines, lines);
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"A: hello there\nB: hi"}));
    EXPECT_EQ(chunks[0].tokens, 5);  // ceil(20 * 0.25)
    // The estimate is 20 * 0.3 = 6 tokens, far below half of 1000, so this measurement does not
    // touch the ratio.
    EXPECT_FALSE(chunker.hasMeasured);
    EXPECT_EQ(chunker.ratio, 0.3);
}

TEST(TranscriptChunkerTest, CalibratesOnTheFirstHalfFullCandidate) {
    // 3000 characters: one line of 100 and 29 of 99, each after a line break; the next line of
    // 1000 characters would take the estimate over the budget.
    std::vector<Line> lines = {lineOfWeight(100, 'a')};
    // Neighbouring lines get different letters, so a wrong selection or order shows up in the
    // rendered text.
    for (int i = 0; i < 29; ++i) lines.push_back(lineOfWeight(99, static_cast<char>('b' + i % 20)));
    lines.push_back(lineOfWeight(1000, 'z'));

    FakeCounter counter;
    // The estimate for 3000 characters is 900, but the counter answers 1100, which is over the
    // budget. The candidate must be dropped and formed again with the corrected ratio instead of
    // being split.
    counter.scripted = {1100};
    TranscriptChunker chunker;
    const auto chunks = chunker.chunk(lines, 1000, counter.function());

    EXPECT_TRUE(chunker.hasMeasured);
    EXPECT_EQ(chunker.ratio, 1100.0 / 3000.0 * 1.05);
    EXPECT_NEAR(chunker.ratio, 0.385, 1e-12);
    ASSERT_GE(counter.calls.size(), 2u);
    EXPECT_EQ(counter.calls[0], SummaryInput::render(std::vector<Line>(lines.begin(), lines.begin() + 30)));
    // Formed again from the same first line: ceil(0.385 * 2500) = 963 fits, 2600 characters would not.
    EXPECT_EQ(counter.calls[1], SummaryInput::render(std::vector<Line>(lines.begin(), lines.begin() + 25)));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].lines.size(), 25u);

    // Put back together, the chunks must give the input exactly: no line lost, repeated, reordered
    // or cut.
    std::vector<Line> rejoined;
    for (const TranscriptChunk& chunk : chunks) {
        EXPECT_LE(chunk.tokens, 1000);
        rejoined.insert(rejoined.end(), chunk.lines.begin(), chunk.lines.end());
    }
    EXPECT_EQ(rejoined, lines);
    EXPECT_EQ(counter.calls.size(), chunks.size() + 1);  // one call per chunk, plus the calibration
}

TEST(TranscriptChunkerTest, MeasuredOverBudgetSplitsLeftFirst) {
    FakeCounter counter;
    // The answers follow the calls: all three lines measure 500 and split after the first, since 9
    // against 15 is more even than 18 against 6. The first line measures 200 and is halved into
    // words of 50 each, and then the right side measures 90 and fits.
    counter.scripted = {500, 200, 50, 50, 90};
    const std::vector<Line> lines = {{"S", "a1 a2"}, {"S", "b1 b2"}, {"S", "c1"}};
    const auto chunks = TranscriptChunker{}.measureAndSplit(lines, 100, counter.function());
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"S: a1 a2\nS: b1 b2\nS: c1", "S: a1 a2", "S: a1", "S: a2",
                                                       "S: b1 b2\nS: c1"}));
    EXPECT_EQ(chunks, (std::vector<TranscriptChunk>{{{{"S", "a1"}}, 50}, {{{"S", "a2"}}, 50}, {{lines[1], lines[2]}, 90}}));

    // Measured at exactly the budget, a chunk fits: when calibrating (three lines of 99, estimate
    // 90 of 100) and when measured after it (the last line, which cannot be halved).
    FakeCounter exact;
    exact.scripted = {100, 100};
    const std::vector<Line> four(4, lineOfWeight(99));
    EXPECT_EQ(TranscriptChunker{}.chunk(four, 100, exact.function()),
              (std::vector<TranscriptChunk>{{{four[0], four[1], four[2]}, 100}, {{four[3]}, 100}}));
    // Two calls for two chunks: the calibrating measurement also serves as the first chunk's token
    // count and is not repeated.
    EXPECT_EQ(exact.calls.size(), 2u);
}

TEST(TranscriptChunkerTest, OneWordLines) {
    // Estimated over the budget: cut into pieces of the room (trunc(10 / 0.3) = 33 less "S: ").
    FakeCounter counter;
    TranscriptChunker chunker;
    const auto chunks = chunker.chunk({{"S", std::string(100, 'q')}}, 10, counter.function());
    ASSERT_EQ(chunks.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chunks[i].lines, (std::vector<Line>{{"S", std::string(i < 3 ? 30 : 10, 'q')}}));
        EXPECT_LE(chunks[i].tokens, 10);
    }
    EXPECT_EQ(counter.calls.size(), 4u);

    // Estimated within the budget but measured over it: it cannot be halved.
    FakeCounter over;
    // The 7 characters of "S: word" are estimated at 3 tokens, so the line reaches the counter
    // uncut. The error carries the budget first and the measured count second.
    over.scripted = {500};
    try {
        TranscriptChunker{}.chunk({{"S", "word"}}, 100, over.function());
        ADD_FAILURE() << "no error";
    } catch (const LanguageError& error) {
        EXPECT_EQ(error, LanguageError::contextExceeded(100, 500));
    }
}

TEST(TranscriptChunkerTest, CancellationAndCounterErrors) {
    const std::vector<Line> lines = {{"A", "one two"}, {"B", "three"}};
    std::stop_source stopped;
    stopped.request_stop();
    FakeCounter counter;
    // A stop requested beforehand is noticed before the first measurement, so the counter's log
    // stays empty.
    EXPECT_THROW(TranscriptChunker{}.chunk(lines, 1000, counter.function(), stopped.get_token()), CancellationError);
    EXPECT_THROW(TranscriptChunker{}.measureAndSplit(lines, 1000, counter.function(), stopped.get_token()),
                 CancellationError);
    EXPECT_TRUE(counter.calls.empty());

    // Stopped during the calibrating measurement: the calibration stays, the next candidate is not formed.
    std::stop_source source;
    TranscriptChunker chunker;
    // Each line renders to 100 characters, so six of them with line breaks are 605 characters,
    // estimated at 182 of 200 tokens; a seventh would reach 212. The answer of 150 fits, and four
    // lines remain, so the run would go on if it were not stopped.
    const std::vector<Line> many(10, Line{"A", std::string(97, 'x')});
    EXPECT_THROW(chunker.chunk(many, 200,
                               [&](const std::string&) {
                                   source.request_stop();
                                   return std::int64_t{150};
                               },
                               source.get_token()),
                 CancellationError);
    EXPECT_TRUE(chunker.hasMeasured);

    // An exception from the counter reaches the caller with its own type, not turned into a
    // LanguageError.
    EXPECT_THROW(TranscriptChunker{}.chunk(lines, 1000, [](const std::string&) -> std::int64_t {
        throw std::runtime_error("counter failed");
    }),
                 std::runtime_error);
}

TEST(TranscriptChunkerTest, ExtremeCountsAndBudgetsStayDefined) {
    std::vector<Line> lines;
    for (int i = 0; i < 40; ++i) lines.push_back({"Speaker", "some words here. And more words " + std::to_string(i)});
    // A constant answer never shrinks as the text does, so splitting alone cannot bring it under
    // the budget. A run must either return chunks that fit or end with an error that carries that
    // same answer.
    for (const std::int64_t answer : {std::int64_t{0}, std::int64_t{-5}, maxInt, minInt}) {
        for (const std::int64_t budget : {std::int64_t{1}, std::int64_t{300}, maxInt}) {
            SCOPED_TRACE(testing::Message() << answer << " " << budget);
            // Declared outside the try block so that the ratio can be read after an error too. It
            // has to stay finite, because later estimates multiply by it.
            TranscriptChunker chunker;
            try {
                const auto chunks = chunker.chunk(lines, budget, [&](const std::string&) { return answer; });
                for (const TranscriptChunk& chunk : chunks) EXPECT_LE(chunk.tokens, budget);
                EXPECT_FALSE(chunks.empty());
            } catch (const LanguageError& error) {
                EXPECT_EQ(error.kind(), LanguageError::Kind::contextExceeded);
                EXPECT_EQ(error.used(), answer);
            }
            EXPECT_TRUE(std::isfinite(chunker.ratio));
        }
    }
}

}  // namespace
}  // namespace voxwell::core
