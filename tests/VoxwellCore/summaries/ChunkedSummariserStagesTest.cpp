// The stages of a summary run where the road scenarios do not reach: combine rounds that run out,
// notes that fit alone but not together, the skip limit and lines given up in pieces, the bound on
// halving looped chunks, the dominant reason, the answer budget, and the cleaning of action owners.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "ScriptedGenerator.h"
#include "SummaryHost.h"

namespace voxwell::core::testing {
namespace {

using Kind = ScriptedGenerator::CallKind;
using Progress = ChunkedSummariser::Progress;
using Reason = RecordingSummary::DeclineReason;
using Method = RecordingSummary::Method;

const std::string notesHead = "Take notes on this part of the conversation:\n\n";
const std::string combineHead = "Combine these notes, in order:\n\n";
const std::string draftHead = "Summarise the conversation these notes were taken on:\n\n";

/// Context 2000 and 1000 tokens for every instruction: chunk and combine budgets of
/// 2000 - 1000 - 300 - 200 = 500, so each line of 1000 characters is a chunk of its own.
ScriptedGenerator& longRunModel(SummaryHost& host) {
    ScriptedGenerator& model = *host.generator;
    model.info.contextSize = 2000;
    model.instructionCounter = [](std::string_view) { return 1000; };
    return model;
}

std::vector<SummaryInput::Pair> longPairs(int count) {
    std::vector<SummaryInput::Pair> pairs;
    for (int i = 0; i < count; ++i) pairs.push_back({"Ann", SummaryHost::longText(static_cast<char>('a' + i))});
    return pairs;
}

std::vector<Progress> readingProgress(int chunks) {
    std::vector<Progress> events{Progress::preparing()};
    for (int i = 1; i <= chunks; ++i) events.push_back(Progress::reading(i, chunks));
    return events;
}

TEST(ChunkedSummariserStages, SixteenNotesThatStillNeedTwoGroupsInRoundFour) {
    SummaryHost host;
    ScriptedGenerator& model = longRunModel(host);
    // A note costs 200 + 1 against the prefix of 8, so a group holds two notes (8 + 402 <= 500);
    // the whole prompt of the last two counts 600.
    model.promptCounter = [](std::string_view text) -> std::int64_t {
        if (text == combineHead) return 8;
        if (text.starts_with(combineHead)) return 600;
        if (text.starts_with("- ")) return 200;
        return ScriptedGenerator::quarterOfBytes(text);
    };
    for (int i = 0; i < 16; ++i) model.reply("- note");
    for (int i = 0; i < 8 + 4 + 2; ++i) model.reply("- merged");

    try {
        host.summarise(SummaryInput::fromPairs(longPairs(16), "en"));
        ADD_FAILURE() << "no failure";
    } catch (const LanguageError& error) {
        EXPECT_EQ(error, LanguageError::contextExceeded(500, 600));
    }
    const auto calls = model.generations();
    ASSERT_EQ(calls.size(), 30u);
    for (std::size_t i = 16; i < 30; ++i) {
        EXPECT_EQ(calls[i].request.purpose, GenerationPurpose::combine);
        EXPECT_EQ(calls[i].request.prompt, combineHead + (i < 24 ? "- note\n\n- note" : "- merged\n\n- merged"));
    }
    std::vector<Progress> progress = readingProgress(16);
    progress.push_back(Progress::combining());
    EXPECT_EQ(host.progress, progress);
}

TEST(ChunkedSummariserStages, NotesThatFitAloneButNotTogetherStayApart) {
    const struct {
        const char* name;
        std::int64_t draftPromptTokens;
        std::optional<SummaryOutcome> outcome;
    } cases[] = {
        {"draft from both notes", 18, SummaryOutcome::ready({"T", "O."}, Method::plainText, false)},
        // 2000 - 1000 - 600 - 200 = 200 tokens of room: too little, and no combine call was refused.
        {"too long for a draft", 600, SummaryOutcome::declined(Reason::refused, Method::plainText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = longRunModel(host);
        const std::int64_t draftTokens = c.draftPromptTokens;
        model.promptCounter = [draftTokens](std::string_view text) -> std::int64_t {
            if (text == combineHead) return 8;
            if (text.starts_with(combineHead)) return 600;
            if (text.starts_with(draftHead)) return draftTokens;
            if (text.starts_with("- ")) return 10;
            return ScriptedGenerator::quarterOfBytes(text);
        };
        model.reply("- first");
        model.reply("- second");
        if (c.draftPromptTokens < 600) model.reply("TITLE: T\nOVERVIEW: O.");

        EXPECT_EQ(host.summarise(SummaryInput::fromPairs(longPairs(2), "en")), c.outcome);

        const auto calls = model.generations();
        ASSERT_GE(calls.size(), 2u);
        for (const auto& call : calls) EXPECT_NE(call.request.purpose, GenerationPurpose::combine);
        if (calls.size() == 3) {
            EXPECT_EQ(calls[2].request.prompt, draftHead + "- first\n\n- second");
        }
        EXPECT_EQ(host.progress.back(), Progress::finishing());
    }
}

TEST(ChunkedSummariserStages, ACombineRefusedForItsLanguageMergesFramedHalvesAndNamesTheDecline) {
    SummaryHost host;
    ScriptedGenerator& model = longRunModel(host);
    model.promptCounter = [](std::string_view text) -> std::int64_t {
        return text.starts_with(draftHead) ? 2000 : ScriptedGenerator::quarterOfBytes(text);
    };
    model.reply("- n1");
    model.reply("- n2");
    model.reply("- n3");
    model.fail(LanguageError::unsupportedLanguage());  // after answers: only this call is refused
    model.reply("- n2 and n3");

    EXPECT_EQ(host.summarise(SummaryInput::fromPairs(longPairs(3), "en")),
              SummaryOutcome::declined(Reason::language, Method::plainText));

    const auto calls = model.generations();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].request.prompt, combineHead + "- n1\n\n- n2\n\n- n3");
    EXPECT_EQ(calls[3].request.instructions, SummaryPrompts::combineInstructions("en", false, std::nullopt));
    // The first half is one note and needs no call; the second is merged framed.
    EXPECT_EQ(calls[4].request.prompt, combineHead + "- n2\n\n- n3");
    EXPECT_EQ(calls[4].request.instructions, SummaryPrompts::combineInstructions("en", true, std::nullopt));
    EXPECT_NE(calls[4].request.sampling, calls[3].request.sampling);  // a call of its own
}

TEST(ChunkedSummariserStages, GivingUpMoreThanHalfTheTranscriptDeclines) {
    // One-word lines of 994 letters weigh 999 + 1: they cannot be halved, so a refused or empty
    // looped answer gives the chunk up at once.
    const std::string word(994, 'x');
    const auto guardrail = [](ScriptedGenerator& model) {
        model.fail(LanguageError::guardrail());
        model.fail(LanguageError::guardrail());  // the framed retry
    };
    const auto emptyLoop = [](ScriptedGenerator& model) {
        model.fail(LanguageError::repetition());
        model.fail(LanguageError::repetition());  // the reseeded retry
    };
    const auto answer = [](ScriptedGenerator& model) { model.reply("- fine"); };
    const struct {
        const char* name;
        std::vector<std::function<void(ScriptedGenerator&)>> chunks;
        SummaryOutcome outcome;
    } cases[] = {
        {"exactly half", {guardrail, answer}, SummaryOutcome::ready({"T", "O."}, Method::plainText, true)},
        {"two of three, a tie of reasons", {guardrail, emptyLoop},
         SummaryOutcome::declined(Reason::refused, Method::plainText)},
        {"two of three, one reason", {guardrail, guardrail}, SummaryOutcome::declined(Reason::guardrail, Method::plainText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = longRunModel(host);
        for (const auto& script : c.chunks) script(model);
        const bool declines = std::holds_alternative<SummaryOutcome::Declined>(c.outcome.value);
        if (!declines) model.reply("TITLE: T\nOVERVIEW: O.");
        const int lines = declines ? 3 : 2;
        std::vector<SummaryInput::Pair> pairs(static_cast<std::size_t>(lines), {"Ann", word});

        EXPECT_EQ(host.summarise(SummaryInput::fromPairs(pairs, "en")), c.outcome);
        if (declines) {
            std::vector<Progress> progress = readingProgress(3);
            progress.pop_back();  // the run stops in the second chunk
            EXPECT_EQ(host.progress, progress);
        }
    }
}

TEST(ChunkedSummariserStages, PiecesOfAGivenUpLineBookTheLineOnce) {
    // Notes prompts of more than one line, or of a line named here, count far over the budget, so
    // that every line is a chunk of its own and the named lines are cut by the chunker. The chunk
    // budget is 4096 - 1000 - 512 - 409 = 2175.
    const auto cutModel = [](SummaryHost& host, std::set<std::string> oversized) -> ScriptedGenerator& {
        ScriptedGenerator& model = *host.generator;
        model.instructionCounter = [](std::string_view) { return 1000; };
        model.promptCounter = [oversized](std::string_view text) -> std::int64_t {
            if (!text.starts_with(notesHead)) return ScriptedGenerator::quarterOfBytes(text);
            const std::string transcript(text.substr(notesHead.size()));
            if (transcript.find('\n') != std::string::npos || oversized.contains(transcript)) return 1000000;
            return ScriptedGenerator::quarterOfBytes(text);
        };
        return model;
    };
    const auto refusals = [](int count) {
        return [count](ScriptedGenerator& model) {
            for (int i = 0; i < count; ++i) model.fail(LanguageError::guardrail());
        };
    };
    const std::string halved = "Ann: We moved the launch to next week. Nobody has told the team.";
    const std::string cut = "Ann: Supercalifragilistic expialidocious";
    const std::string ben = "Ben: We tell them on Monday and ship it.";
    const struct {
        const char* name;
        std::vector<SummaryInput::Line> lines;  // as given, not cleaned
        std::set<std::string> oversized;
        std::function<void(ScriptedGenerator&)> script;  // the notes calls
        std::vector<std::string> notesPrompts;
    } cases[] = {
        // Weights 65 and 69. The first line is refused, plain and framed, and so are both its framed
        // halves of 39 and 31: 65 of 134 given up, not 70.
        {"halves of a refused line",
         {{"Ann", "We moved the launch to next week. Nobody has told the team."},
          {"Ben", "Then we tell them on Monday, and we ship the beta next Tuesday."}},
         {},
         [&](ScriptedGenerator& model) {
             refusals(4)(model);
             model.reply("- Ben ships it");
         },
         {halved, halved, "Ann: We moved the launch to next week.", "Ann: Nobody has told the team.",
          "Ben: Then we tell them on Monday, and we ship the beta next Tuesday."}},
        // Weights 41 and 41. The chunker halves the first line into one-word pieces of 26 and 20,
        // each refused plain and framed: exactly half given up, not 46 of 82.
        {"pieces the chunker cut",
         {{"Ann", "Supercalifragilistic expialidocious"}, {"Ben", "We tell them on Monday and ship it."}},
         {cut},
         [&](ScriptedGenerator& model) {
             refusals(4)(model);
             model.reply("- Ben ships it");
         },
         {"Ann: Supercalifragilistic", "Ann: Supercalifragilistic", "Ann: expialidocious", "Ann: expialidocious", ben}},
        // Weights 35 and 21. The first line loops, and so do its halves and three of its quarters,
        // which are given up: 12 with the speaker, then 7 and 9 without it, 28 of 56 in all.
        {"three quarters of a looping line",
         {{"Ann", "Alpha. Bravo. Charlie! Delta?"}, {"Ben", "We ship it now."}},
         {},
         [](ScriptedGenerator& model) {
             for (int i = 0; i < 12; ++i) model.fail(LanguageError::repetition());
             model.reply("- Delta");
             model.reply("- Ben ships it");
             model.reply("- Delta, and Ben ships it");
         },
         {"Ann: Alpha. Bravo. Charlie! Delta?", "Ann: Alpha. Bravo. Charlie! Delta?", "Ann: Alpha. Bravo.",
          "Ann: Alpha. Bravo.", "Ann: Alpha.", "Ann: Alpha.", "Ann: Bravo.", "Ann: Bravo.", "Ann: Charlie! Delta?",
          "Ann: Charlie! Delta?", "Ann: Charlie!", "Ann: Charlie!", "Ann: Delta?", "Ben: We ship it now."}},
        // Weights 13, 41 and 28. The first line, an Arabic number sign and a combining mark each
        // before a tab, is halved by the chunker into "\u0600 \u0301b", where both join the space
        // into one character, and "c."; the pieces of the next line are still known as pieces of one
        // line, so that line books 41, exactly half of 82.
        {"pieces after a line whose mark joined a space",
         {{"Cat", "\u0600\t\u0301b c."}, {"Ann", "Supercalifragilistic expialidocious"}, {"Ben", "We ship it on Monday!!"}},
         {"Cat: \u0600\t\u0301b c.", cut},
         [&](ScriptedGenerator& model) {
             model.reply("- b");
             model.reply("- c");
             refusals(4)(model);
             model.reply("- Ben ships it");
             model.reply("- b, c and Ben ships it");
         },
         {"Cat: \u0600 \u0301b", "Cat: c.", "Ann: Supercalifragilistic", "Ann: Supercalifragilistic", "Ann: expialidocious",
          "Ann: expialidocious", "Ben: We ship it on Monday!!"}},
        // Weights 8006, 4003 and 4003. The word is estimated over the budget and cut into 7245 and
        // 755 letters (room 2175 / 0.3 - 5), both refused: 7251, then 756 without the speaker, is
        // one more than the line itself, which books exactly its 8006, half of 16012.
        {"a word the chunker cut",
         {{"Ann", std::string(8000, 'x')}, {"Ben", std::string(3997, 'y')}, {"Ben", std::string(3997, 'z')}},
         {},
         [&](ScriptedGenerator& model) {
             refusals(4)(model);
             model.reply("- y");
             model.reply("- z");
             model.reply("- y and z");
         },
         {"Ann: " + std::string(7245, 'x'), "Ann: " + std::string(7245, 'x'), "Ann: " + std::string(755, 'x'),
          "Ann: " + std::string(755, 'x'), "Ben: " + std::string(3997, 'y'), "Ben: " + std::string(3997, 'z')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = cutModel(host, c.oversized);
        c.script(model);
        model.reply("TITLE: T\nOVERVIEW: O.");

        EXPECT_EQ(host.summarise(SummaryInput{c.lines, "en"}),
                  SummaryOutcome::ready({"T", "O."}, Method::plainText, true));

        const auto calls = model.generations();
        EXPECT_GE(calls.size(), c.notesPrompts.size());
        for (std::size_t i = 0; i < std::min(calls.size(), c.notesPrompts.size()); ++i) {
            EXPECT_EQ(calls[i].request.purpose, GenerationPurpose::notes) << i;
            EXPECT_EQ(calls[i].request.prompt, notesHead + c.notesPrompts[i]) << i;
        }
    }
}

TEST(ChunkedSummariserStages, AChunkThatAlwaysLoopsIsHalvedAtMostThreeTimes) {
    // One line of 2,000 words "w0001" to "w2000" (weight 12005), one chunk in a context of 16384.
    // Halved to the single words, a model that always loops would be called about 8,000 times on it.
    const auto words = [](int first, int last) {
        std::string text;
        for (int i = first; i <= last; ++i) {
            char word[8];
            std::snprintf(word, sizeof word, "w%04d", i);
            text += (text.empty() ? "" : " ") + std::string(word);
        }
        return text;
    };
    const std::vector<std::pair<int, int>> pieces{{1, 2000}, {1, 1000},   {1, 500},     {1, 250},    {251, 500},
                                                  {501, 1000}, {501, 750}, {751, 1000},  {1001, 2000}, {1001, 1500},
                                                  {1001, 1250}, {1251, 1500}, {1501, 2000}, {1501, 1750}, {1751, 2000}};
    SummaryDraftValue eightNotes;
    eightNotes.title = "Ann counts";
    for (int i = 0; i < 8; ++i) eightNotes.overview += (i == 0 ? "" : "\n") + std::string("- Ann counts");
    const struct {
        const char* name;
        bool keepsWords;
        std::size_t notesCalls;  // logical calls, each made twice: plain and reseeded
        std::size_t generations;
        SummaryOutcome outcome;
    } cases[] = {
        // The pieces of 250 words are not halved again but given up, and the run declines at the
        // fourth: the speaker and the first 1000 words, just over half.
        {"keeping nothing", false, 8, 16, SummaryOutcome::declined(Reason::refused, Method::plainText)},
        // Every piece of 250 words keeps its few words as a note. The eight notes loop when combined,
        // in halves down to pairs (7 calls), and stay apart; the labelled draft loops into no draft,
        // so the notes are the draft, and the title call keeps its few words: 48 generations in all.
        {"keeping a few words", true, 15, 48, SummaryOutcome::ready(eightNotes, Method::notesOnly, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = *host.generator;
        model.info.contextSize = 16384;
        for (std::size_t i = 0; i < c.generations; ++i) {
            if (c.keepsWords) {
                model.replyLooped("- Ann counts");
            } else {
                model.fail(LanguageError::repetition());
            }
        }

        EXPECT_EQ(host.summarise(SummaryInput{{{"Ann", words(1, 2000)}}, "en"}), c.outcome);

        const auto calls = model.generations();
        ASSERT_EQ(calls.size(), c.generations);
        for (std::size_t i = 0; i < c.notesCalls; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[2 * i].request.purpose, GenerationPurpose::notes);
            EXPECT_EQ(calls[2 * i].request.prompt, notesHead + "Ann: " + words(pieces[i].first, pieces[i].second));
            EXPECT_EQ(calls[2 * i + 1].request.prompt, calls[2 * i].request.prompt);
            EXPECT_EQ(calls[2 * i + 1].request.temperature, 0.7);
        }
        EXPECT_EQ(host.progress[1], Progress::reading(1, 1));
    }
}

TEST(ChunkedSummariserStages, AChunkTheModelFindsTooLargeIsCutAgainOnce) {
    const struct {
        const char* name;
        bool secondTooLarge;
    } cases[] = {{"the pieces fit", false}, {"a piece is still too large", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = longRunModel(host);
        // Both lines measure 400 tokens together and 150 alone: one chunk under 500, two under the
        // tightened 375 (the re-cut calibrates on both lines, finds them over, and takes one each).
        const std::string notesHead = "Take notes on this part of the conversation:\n\n";
        model.promptCounter = [notesHead](std::string_view text) -> std::int64_t {
            if (!text.starts_with(notesHead)) return ScriptedGenerator::quarterOfBytes(text);
            return text.substr(notesHead.size()).find('\n') == std::string_view::npos ? 150 : 400;
        };
        model.fail(LanguageError::contextExceeded(1500, 1600));
        if (c.secondTooLarge) {
            model.fail(LanguageError::contextExceeded(1500, 1601));
        } else {
            model.reply("- one");
            model.reply("- two");
            model.reply("- one and two");
            model.reply("TITLE: T\nOVERVIEW: O.");
        }
        const SummaryInput input = SummaryInput::fromPairs(
            {{"Ann", SummaryHost::longText('a', 1, 79)}, {"Ben", SummaryHost::longText('b', 1, 79)}}, "en");

        if (c.secondTooLarge) {
            try {
                host.summarise(input);
                ADD_FAILURE() << "no failure";
            } catch (const LanguageError& error) {
                EXPECT_EQ(error, LanguageError::contextExceeded(1500, 1601));
            }
        } else {
            EXPECT_EQ(host.summarise(input), SummaryOutcome::ready({"T", "O."}, Method::plainText, false));
        }
        const auto calls = model.generations();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].request.prompt, notesHead + "Ann: " + SummaryHost::longText('a', 1, 79) + "\nBen: " +
                                               SummaryHost::longText('b', 1, 79));
        EXPECT_EQ(calls[1].request.prompt, notesHead + "Ann: " + SummaryHost::longText('a', 1, 79));
        if (!c.secondTooLarge) {
            EXPECT_EQ(calls[2].request.prompt, notesHead + "Ben: " + SummaryHost::longText('b', 1, 79));
        }
        EXPECT_EQ(host.progress[1], Progress::reading(1, 1));
    }
}

TEST(ChunkedSummariserStages, AGuidedDraftThatGivesNothingFallsBackToTheLabelledDraft) {
    const struct {
        const char* name;
        std::function<void(ScriptedGenerator&)> guided;
        bool fallsBack;
    } cases[] = {
        {"empty after cleaning", [](ScriptedGenerator& m) { m.replyDraft({"Title only", " \n", {"None"}}); }, true},
        {"guardrail", [](ScriptedGenerator& m) { m.fail(LanguageError::guardrail()); }, true},
        {"repetition", [](ScriptedGenerator& m) { m.fail(LanguageError::repetition()); }, true},
        {"unsupported capability", [](ScriptedGenerator& m) { m.fail(LanguageError::unsupportedCapability()); }, true},
        {"decoding", [](ScriptedGenerator& m) { m.fail(LanguageError::decoding()); }, true},
        {"language after an answer", [](ScriptedGenerator& m) { m.fail(LanguageError::unsupportedLanguage()); }, true},
        {"another error", [](ScriptedGenerator& m) { m.fail(LanguageError::other(5)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = *host.generator;
        model.info.supportsGuidedGeneration = true;
        model.reply("- Ann ships on Friday");
        c.guided(model);
        if (c.fallsBack) model.reply("TITLE: T\nOVERVIEW: O.");
        const SummaryInput input = SummaryInput::fromPairs({{"Ann", "We ship on Friday."}}, "en");
        if (c.fallsBack) {
            EXPECT_EQ(host.summarise(input), SummaryOutcome::ready({"T", "O."}, Method::plainText, false));
            const auto calls = model.generations();
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[2].request.purpose, GenerationPurpose::labelledText);
            EXPECT_EQ(calls[2].request.prompt, calls[1].request.prompt);
            EXPECT_NE(calls[2].request.sampling, calls[1].request.sampling);  // a call, and a seed, of its own
        } else {
            EXPECT_THROW(host.summarise(input), LanguageError);
        }
    }
}

TEST(ChunkedSummariserStages, ANotesOnlyOverviewIsCutTo1200CharactersAndTrimmed) {
    SummaryHost host;
    // "- ", 1197 letters and a space fill the first 1200 characters; the cut is trimmed again.
    const std::string longNote = "- " + std::string(1197, 'a') + "  \u00E9t\u00E9";
    host.generator->reply(longNote);
    host.generator->reply("No labels here.");
    host.generator->reply("Notes");

    const SummaryOutcome outcome = host.summarise(SummaryInput::fromPairs({{"Ann", "We ship on Friday."}}, "en"));

    SummaryDraftValue draft;
    draft.title = "Notes";
    draft.overview = "- " + std::string(1197, 'a');
    EXPECT_EQ(outcome, SummaryOutcome::ready(draft, Method::notesOnly, false));
}

TEST(ChunkedSummariserStages, DominantDeclineReason) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::map<Reason, std::int64_t> counts;
        Reason expected;
    } cases[] = {
        {{}, Reason::refused},
        {{{Reason::guardrail, 50}, {Reason::refused, 50}}, Reason::refused},
        {{{Reason::language, 51}, {Reason::refused, 49}}, Reason::language},
        {{{Reason::guardrail, 51}, {Reason::language, 49}}, Reason::guardrail},
        {{{Reason::guardrail, 1}}, Reason::guardrail},
        {{{Reason::guardrail, max}, {Reason::language, max}}, Reason::refused},  // the sum saturates
        {{{Reason::guardrail, max}, {Reason::refused, 1}}, Reason::guardrail},  // more than half of max + 1
        {{{Reason::language, max}, {Reason::guardrail, max - 1}}, Reason::language},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChunkedSummariser::dominantDeclineReason(c.counts), c.expected);
    }
}

TEST(ChunkedSummariserStages, AnswerBudget) {
    const std::string labelled = SummaryPrompts::labelledDraftInstructions("en", true, std::nullopt);
    const std::string guided = SummaryPrompts::guidedDraftInstructions("en", false, std::nullopt);
    const struct {
        const char* name;
        std::int64_t context;
        bool guided;
        std::int64_t labelledTokens;
        std::int64_t guidedTokens;
        std::int64_t promptTokens;
        std::optional<std::int64_t> allowance;  // nothing: too long for a draft
    } cases[] = {
        // 4096 - 1500 - 2000 - 409 = 187, below 300.
        {"too long", 4096, false, 1500, 0, 2000, std::nullopt},
        // 4096 - 1500 - 1800 - 409 = 387, below 4096 / 4.
        {"room", 4096, false, 1500, 0, 1800, 387},
        // 2000 - 1000 - 100 - 200 = 700, above the 500 of a small context.
        {"small context", 2000, false, 1000, 0, 100, 500},
        // 8192 - 2273 - 100 - 819 = 5000, above the 1200 at most.
        {"large context", 8192, false, 2273, 0, 100, 1200},
        // The guided instructions are the larger: 4096 - 1500 - 1800 - 409 = 387.
        {"guided instructions count", 4096, true, 100, 1500, 1800, 387},
        {"labelled instructions count for a guided model", 4096, true, 1500, 100, 1800, 387},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        ScriptedGenerator& model = *host.generator;
        model.info.contextSize = c.context;
        model.info.supportsGuidedGeneration = c.guided;
        model.instructionCounter = [&](std::string_view text) -> std::int64_t {
            if (text == labelled) return c.labelledTokens;
            if (text == guided) return c.guidedTokens;
            return 100;
        };
        const std::int64_t promptTokens = c.promptTokens;
        model.promptCounter = [promptTokens](std::string_view text) -> std::int64_t {
            return text.starts_with(draftHead) ? promptTokens : ScriptedGenerator::quarterOfBytes(text);
        };
        model.reply("- Ann ships on Friday");
        if (c.allowance && c.guided) model.replyDraft({"T", "O."});
        if (c.allowance && !c.guided) model.reply("TITLE: T\nOVERVIEW: O.");

        const SummaryInput input = SummaryInput::fromPairs({{"Ann", "We ship on Friday."}}, "en");
        if (!c.allowance) {
            try {
                host.summarise(input);
                ADD_FAILURE() << "no failure";
            } catch (const LanguageError& error) {
                EXPECT_EQ(error, LanguageError::contextExceeded(c.context, c.promptTokens));
            }
            EXPECT_EQ(model.generations().size(), 1u);
            continue;
        }
        host.summarise(input);
        const auto calls = model.generations();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].request.maxResponseTokens, c.allowance);
        EXPECT_EQ(calls[1].kind, c.guided ? Kind::generateDraft : Kind::generate);
        if (!c.guided) {
            EXPECT_EQ(model.count(Kind::instructionCount), 2u);  // guided instructions never counted
        }
    }
}

TEST(ChunkedSummariserStages, ActionGroupsTakeTheSpeakersOwnSpelling) {
    const std::vector<std::string> speakers{"Ann", "Jos\u00E9 N\u00FA\u00F1ez", "Ben"};
    const struct {
        const char* name;
        ActionItemGroup group;
        ActionItemGroup expected;
    } cases[] = {
        {"a bold upper-case speaker title owns the ownerless items",
         {"**ANN**", {{"send the deck", std::nullopt}, {"Ben: book a room", std::nullopt}}},
         {"Ann", {{"send the deck", "Ann"}, {"book a room", "Ben"}}}},
        {"with one item left the title goes and the owner stays",
         {"**ANN**", {{"send the deck", std::nullopt}, {"None", std::nullopt}, {"  ", std::nullopt}}},
         {std::nullopt, {{"send the deck", "Ann"}}}},
        {"a name folded for case and accents", {std::nullopt, {{"jose nunez: fix the bug", std::nullopt}}},
         {std::nullopt, {{"fix the bug", "Jos\u00E9 N\u00FA\u00F1ez"}}}},
        {"a placeholder owner", {std::nullopt, {{"someone: buy tape", std::nullopt}}},
         {std::nullopt, {{"buy tape", std::nullopt}}}},
        {"other words before a colon", {std::nullopt, {{"Marketing team: draft the post", std::nullopt}}},
         {std::nullopt, {{"Marketing team: draft the post", std::nullopt}}}},
        {"a colon with nothing after it", {std::nullopt, {{"Ann: **", std::nullopt}}},
         {std::nullopt, {{"Ann: **", std::nullopt}}}},
        {"an owner who is nobody here", {std::nullopt, {{"call movers", "Carl"}}},
         {std::nullopt, {{"call movers", std::nullopt}}}},
        {"an owner in markup and another case", {std::nullopt, {{" call movers ", " **ben** "}}},
         {std::nullopt, {{"call movers", "Ben"}}}},
        {"a blank owner reads the text", {std::nullopt, {{"Ben: call movers", " \t"}}},
         {std::nullopt, {{"call movers", "Ben"}}}},
        {"a title that names nobody", {"  Next steps ", {{"a", std::nullopt}, {"b", "Ann"}}},
         {"Next steps", {{"a", std::nullopt}, {"b", "Ann"}}}},
        {"a title that says nothing", {"None.", {{"a", std::nullopt}, {"b", std::nullopt}}},
         {std::nullopt, {{"a", std::nullopt}, {"b", std::nullopt}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChunkedSummariser::cleanActionGroup(c.group, speakers), c.expected);
    }
}

TEST(ChunkedSummariserStages, DistinctSpeakersInOrderOfFirstAppearance) {
    const SummaryInput input{{{"Ann", "a"}, {"Jos\u00E9", "b"}, {"ann", "c"}, {"Jose\u0301", "d"}, {"Ann", "e"}},
                             std::nullopt};
    EXPECT_EQ(ChunkedSummariser::distinctSpeakers(input), (std::vector<std::string>{"Ann", "Jos\u00E9", "ann"}));
}

TEST(ChunkedSummariserStages, ContentWordsAndHalves) {
    EXPECT_EQ(ChunkedSummariser::contentWordCount("\u2014 42 \u2026 ok"), 2);
    EXPECT_EQ(ChunkedSummariser::contentWordCount(" \n "), 0);

    using Line = SummaryInput::Line;
    EXPECT_EQ(ChunkedSummariser::halveLines({}), std::nullopt);
    EXPECT_EQ(ChunkedSummariser::halveLines({{"Ann", "word"}}), std::nullopt);
    const auto sentences = ChunkedSummariser::halveLines({{"Ann", "A. B. C."}});
    ASSERT_TRUE(sentences);
    EXPECT_EQ(sentences->first, (std::vector<Line>{{"Ann", "A."}}));
    EXPECT_EQ(sentences->second, (std::vector<Line>{{"Ann", "B. C."}}));
    // Weights 10, 10 and 10 ("A: " and 6 letters, plus one): the earlier of two equal splits.
    const auto lines = ChunkedSummariser::halveLines({{"A", "aaaaaa"}, {"B", "bbbbbb"}, {"C", "cccccc"}});
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->first.size(), 1u);
    EXPECT_EQ(lines->second.size(), 2u);
}

}  // namespace
}  // namespace voxwell::core::testing
