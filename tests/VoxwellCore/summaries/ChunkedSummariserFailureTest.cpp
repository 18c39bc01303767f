// How summary runs fail: a context too small, nothing to note, the host's gate and wait callbacks
// refusing or cancelling, a model that times out or rate-limits, counts that fail, and
// cancellation noticed at each of its check points, with no model call after it.

#include <limits>
#include <system_error>

#include <gtest/gtest.h>

#include "ScriptedGenerator.h"
#include "SummaryHost.h"
#include "VoxwellCore/base/CancellationError.h"

namespace voxwell::core::testing {
namespace {

using Progress = ChunkedSummariser::Progress;

// In the runs below that get past the notes stage, this input takes a single notes call, so
// scripted answers are used up in the order notes, labelled draft, title.
const SummaryInput shortInput = SummaryInput::fromPairs(
    {{"Ann", "So we ship the beta on Friday."}, {"Ben", "I will write the release notes."}}, "en");
// There is no TITLE label here, which is what makes a run ask for the title in a separate third
// generation. Tests of the title stage depend on that.
const std::string labelledUntitled = "OVERVIEW: They plan the beta.\nDECISIONS:\n- Ship on Friday";

/// A host's own error that is no std::exception.
struct HostRefusal {
    // Tells one thrown refusal from another, so a test can see that the very value it threw came
    // back.
    int id;
};

// Hands back the LanguageError that ended the run. Other exceptions pass through and fail the
// calling test. If the run succeeds, ADD_FAILURE records that without stopping, because a fatal
// assertion cannot be used in a function that returns a value. The other(0) that follows matches
// no error expected in this suite.
LanguageError runFailure(SummaryHost& host, const SummaryInput& input = shortInput) {
    try {
        host.summarise(input);
    } catch (const LanguageError& error) {
        return error;
    }
    ADD_FAILURE() << "the run did not fail with a LanguageError";
    return LanguageError::other(0);
}

TEST(ChunkedSummariserFailure, EndsOfARunWithoutADraft) {
    const struct {
        const char* name;
        std::function<void(SummaryHost&)> setUp;
        std::vector<SummaryInput::Pair> pairs;
        LanguageError expected;
        // Attempts that reached the model, failed ones included: a timeout followed by busy makes
        // 2.
        std::size_t generations;
        std::vector<Progress> progress;
    } cases[] = {
        // Reserve 300 and margin 102 leave 1024 - 600 - 402 = 22 tokens for the transcript.
        {"context too small",
         [](SummaryHost& host) {
             host.generator->info.contextSize = 1024;
             // Every instruction text costs 600 here, and the expected error carries that 600,
             // without the reserve and margin added.
             host.generator->instructionCounter = [](std::string_view) { return 600; };
         },
         {{"Ann", "We ship on Friday."}}, LanguageError::contextExceeded(1024, 600), 0, {Progress::preparing()}},
        {"no lines", [](SummaryHost&) {}, {{"Ann", "Um, uh."}, {"Ben", " \t "}}, LanguageError::decoding(), 0,
         {Progress::preparing()}},
        {"notes of whitespace only", [](SummaryHost& host) { host.generator->reply(" \n\t "); },
         {{"Ann", "We ship on Friday."}}, LanguageError::decoding(), 1,
         {Progress::preparing(), Progress::reading(1, 1)}},
        {"timeout, then busy after the wait",
         [](SummaryHost& host) {
             host.generator->fail(LanguageError::timeout());
             // Answers the second attempt, the one made after the wait. The run then ends with
             // this error and not with the timeout that came first.
             host.generator->fail(LanguageError::busy());
         },
         {{"Ann", "We ship on Friday."}}, LanguageError::busy(), 2, {Progress::preparing(), Progress::reading(1, 1)}},
        {"an instruction count that throws what is no std::exception",
         [](SummaryHost& host) { host.generator->instructionCounter = [](std::string_view) -> std::int64_t { throw 7; }; },
         {{"Ann", "We ship on Friday."}}, LanguageError::other(1), 0, {Progress::preparing()}},
        {"a prompt count that throws a system error",
         [](SummaryHost& host) {
             // The return type has to be spelled out: a lambda that just throws would deduce void
             // and could not stand in for a counter that returns a number.
             host.generator->promptCounter = [](std::string_view) -> std::int64_t {
                 // A system error keeps its code, so the run ends with other(io_error). The thrown
                 // 7 and the runtime_error in the neighbouring cases carry no such code and end as
                 // other(1).
                 throw std::system_error(std::make_error_code(std::errc::io_error));
             };
         },
         {{"Ann", "We ship on Friday."}}, LanguageError::other(static_cast<int>(std::errc::io_error)), 0,
         {Progress::preparing()}},
        {"a model that throws a foreign error",
         [](SummaryHost& host) { host.generator->fail(std::runtime_error("socket closed")); },
         {{"Ann", "We ship on Friday."}}, LanguageError::other(1), 1, {Progress::preparing(), Progress::reading(1, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the scripted answers, progress and call counts of one
        // case out of the next.
        SummaryHost host;
        c.setUp(host);
        EXPECT_EQ(runFailure(host, SummaryInput::fromPairs(c.pairs, "en")), c.expected);
        EXPECT_EQ(host.generator->generations().size(), c.generations);
        // The whole list is compared, so repeats would show: a chunk that is tried twice still
        // reports reading(1, 1) once.
        EXPECT_EQ(host.progress, c.progress);
    }
}

TEST(ChunkedSummariserFailure, TimeoutAndBusyWaitOnceForTwoSeconds) {
    SummaryHost host;
    host.generator->fail(LanguageError::timeout());
    host.generator->fail(LanguageError::busy());
    // The returned error is checked in the table above; here the run matters for the waits and
    // calls it leaves behind.
    runFailure(host);
    EXPECT_EQ(host.waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)}));
    // The gate is asked before each attempt, not once per logical call: one pass for the attempt
    // that timed out and one for the retry after the wait.
    EXPECT_EQ(host.gateCalls, 2);
    const auto calls = host.generator->generations();
    // Must be fatal, since calls[0] and calls[1] are read next.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request, calls[1].request);  // same seed, same temperature
}

TEST(ChunkedSummariserFailure, TheHostsOwnErrorsReachTheCallerAsThrown) {
    {
        SCOPED_TRACE("gate");
        SummaryHost host;
        host.gateAction = [](int) { throw HostRefusal{42}; };
        // runFailure would not do here: it catches LanguageError, and HostRefusal is unrelated to
        // that type.
        try {
            host.summarise(shortInput);
            ADD_FAILURE() << "no failure";
        } catch (const HostRefusal& refusal) {
            EXPECT_EQ(refusal.id, 42);
        }
        // The gate comes before the model, so a refusal at the first call leaves no generation
        // behind.
        EXPECT_TRUE(host.generator->generations().empty());
    }
    {
        SCOPED_TRACE("wait");
        SummaryHost host;
        // A busy model is what sends the run into the wait, where the host's callback then throws.
        host.generator->fail(LanguageError::busy());
        host.waitAction = [] { throw HostRefusal{7}; };
        try {
            host.summarise(shortInput);
            ADD_FAILURE() << "no failure";
        } catch (const HostRefusal& refusal) {
            EXPECT_EQ(refusal.id, 7);
        }
        // The one generation is the busy attempt; the throw from the wait prevents the retry.
        EXPECT_EQ(host.generator->generations().size(), 1u);
    }
    {
        // A gate that throws a model error at the title call still ends the run: the title stage
        // forgives the model's failures, not the host's.
        SCOPED_TRACE("gate at the title call");
        SummaryHost host;
        host.generator->reply("- Ann ships on Friday");
        host.generator->reply(labelledUntitled);
        host.gateAction = [](int call) {
            // Gate calls are numbered from 1: notes is 1, the labelled draft 2 and the title 3.
            // The two generations counted below are the first two.
            if (call == 3) throw LanguageError::busy();
        };
        EXPECT_EQ(runFailure(host), LanguageError::busy());
        EXPECT_EQ(host.generator->generations().size(), 2u);
    }
    {
        SCOPED_TRACE("wait at the title call");
        SummaryHost host;
        host.generator->reply("- Ann ships on Friday");
        host.generator->reply(labelledUntitled);
        host.generator->fail(LanguageError::timeout());
        // This kind of error is chosen because the title stage forgives it when the model throws
        // it, as the next test shows. Coming from the wait, it has to end the run.
        host.waitAction = [] { throw LanguageError::contextExceeded(1, 2); };
        EXPECT_EQ(runFailure(host), LanguageError::contextExceeded(1, 2));
        EXPECT_EQ(host.generator->generations().size(), 3u);
    }
}

TEST(ChunkedSummariserFailure, TheTitleCallFailsTheRunOnlyWhenTheModelCannotGoOn) {
    const struct {
        const char* name;
        LanguageError error;
        // True for errors that would also stop later calls, such as a rate limit or an unavailable
        // model. False for errors that concern this one call, after which the draft is kept
        // without a title.
        bool failsRun;
    } cases[] = {
        {"rate limited", LanguageError::rateLimited(), true},
        {"rate limited until a date", LanguageError::rateLimited(platform::Instant{1.7e9}), true},
        {"unavailable", LanguageError::unavailable(LanguageUnavailableReason::notLoaded), true},
        {"context exceeded", LanguageError::contextExceeded(40, 41), false},
        {"decoding", LanguageError::decoding(), false},
        {"refusal", LanguageError::refusal(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        host.generator->reply("- Ann ships on Friday");
        host.generator->reply(labelledUntitled);
        // Third in the script, so it meets the title call after the notes and the draft have
        // succeeded.
        host.generator->fail(c.error);
        if (c.failsRun) {
            EXPECT_EQ(runFailure(host), c.error);
        } else {
            // The title stays unset, while the overview and the decision come from
            // labelledUntitled with the labels and the list dash removed.
            SummaryDraftValue draft;
            draft.overview = "They plan the beta.";
            draft.decisions = {"Ship on Friday"};
            EXPECT_EQ(host.summarise(shortInput),
                      SummaryOutcome::ready(draft, RecordingSummary::Method::plainText, false));
        }
        EXPECT_EQ(host.generator->generations().size(), 3u);  // a refused title is not framed
    }
}

TEST(ChunkedSummariserFailure, ATitleCallThatTimesOutTwiceLeavesNoTitle) {
    SummaryHost host;
    host.generator->reply("- Ann ships on Friday");
    host.generator->reply(labelledUntitled);
    host.generator->fail(LanguageError::timeout());
    // The title call gets the usual single wait and retry. Busy from the model on that retry is
    // forgiven, whereas the same error thrown by the gate ends the run.
    host.generator->fail(LanguageError::busy());
    const SummaryOutcome outcome = host.summarise(shortInput);
    // Fatal, because std::get on the next line would throw for any other outcome.
    ASSERT_TRUE(std::holds_alternative<SummaryOutcome::Ready>(outcome.value));
    EXPECT_EQ(std::get<SummaryOutcome::Ready>(outcome.value).draft.title, std::nullopt);
    EXPECT_EQ(host.waits.size(), 1u);
}

TEST(ChunkedSummariserFailure, CancellationAtEachCheckPointEndsAsCancelled) {
    const struct {
        const char* name;
        std::function<void(SummaryHost&)> setUp;
        std::size_t generations;
        // Together with generations this shows how far the run got: 0 and 0 means it stopped
        // before the gate, 0 generations and 1 gate call between gate and model, 1 and 1 after the
        // first attempt.
        int gateCalls;
    } cases[] = {
        {"before the run", [](SummaryHost& host) { host.stop.request_stop(); }, 0, 0},
        {"the model's description throws a cancellation",
         [](SummaryHost& host) { host.generator->infoFailure = std::make_exception_ptr(CancellationError{}); }, 0, 0},
        {"while chunking",
         [](SummaryHost& host) {
             host.generator->promptCounter = [&host](std::string_view text) {
                 // Requests the stop but still returns an ordinary count, so the run has to notice
                 // the token itself; no failed call tells it.
                 host.stop.request_stop();
                 return ScriptedGenerator::quarterOfBytes(text);
             };
         },
         0, 0},
        {"in the gate", [](SummaryHost& host) { host.gateAction = [&host](int) { host.stop.request_stop(); }; }, 0, 1},
        {"the gate throws a cancellation", [](SummaryHost& host) { host.gateAction = [](int) { throw CancellationError{}; }; },
         0, 1},
        {"in the wait",
         [](SummaryHost& host) {
             host.generator->fail(LanguageError::timeout());
             // The wait returns normally with the stop requested. The run must check again before
             // the retry, or the gate would be called a second time.
             host.waitAction = [&host] { host.stop.request_stop(); };
         },
         1, 1},
        {"the wait throws a cancellation",
         [](SummaryHost& host) {
             host.generator->fail(LanguageError::busy());
             host.waitAction = [] { throw CancellationError{}; };
         },
         1, 1},
        {"before a reseeded attempt",
         [](SummaryHost& host) {
             host.generator->replyLooped("- Ann");
             host.generator->onCall = [&host](const ScriptedGenerator::Call& call) {
                 // The looped answer would normally lead to a reseeded second attempt. Testing the
                 // kind makes the stop fall during the first generation and not during an earlier
                 // token count.
                 if (call.kind == ScriptedGenerator::CallKind::generate) host.stop.request_stop();
             };
         },
         1, 1},
        {"the model throws a cancellation", [](SummaryHost& host) { host.generator->fail(CancellationError{}); }, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryHost host;
        c.setUp(host);
        // A requested stop and a thrown CancellationError both end as this one error, unlike a
        // HostRefusal, which reaches the caller unchanged.
        EXPECT_EQ(runFailure(host), LanguageError::cancelled());
        EXPECT_EQ(host.generator->generations().size(), c.generations);
        EXPECT_EQ(host.gateCalls, c.gateCalls);
    }
}

/// Answers every call at once with fixed counts, for counts and contexts at the ends of int64.
class FixedCountModel : public TextGenerating {
public:
    FixedCountModel(std::int64_t contextSize, std::int64_t count) : contextSize_(contextSize), count_(count) {}
    LanguageModelInfo modelInfo() const override { return {LanguageProviderKind::fake, "fixed", contextSize_, false, false}; }
    std::int64_t instructionTokenCount(std::string_view, std::stop_token) override { return count_; }
    // The count ignores the text, so cutting a line into smaller pieces never makes it cheaper. A
    // count above the budget therefore stays above it however far the lines are halved.
    std::int64_t promptTokenCount(std::string_view, std::stop_token) override { return count_; }
    GenerationResult generate(const GenerationRequest& request, const RepetitionGuard&, std::stop_token) override {
        // The labelled draft needs its OVERVIEW label to be read as a draft; every other purpose
        // gets a plain note line.
        return {request.purpose == GenerationPurpose::labelledText ? "OVERVIEW: Fine." : "- fine", std::nullopt};
    }
    SummaryDraftValue generateDraft(const GenerationRequest&, std::stop_token) override { return {}; }

private:
    std::int64_t contextSize_;
    std::int64_t count_;
};

// Overflow of signed integers is undefined in C++, so adding a reserve to max or subtracting min
// must not be computed naively. Each pair has to end in a ready draft or in the exact error
// listed. Negative counts are accepted in a positive context, while a context of 0 or less is
// refused even when the count is 0.
TEST(ChunkedSummariserFailure, CountsAndContextsAtTheEndsOfInt64GiveDefinedResults) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const SummaryInput input = SummaryInput::fromPairs(
        {{"Ann", "We ship on Friday."}, {"Ben", "I write the notes."}, {"Ann", "Good."}}, "en");
    const struct {
        std::int64_t context;
        // Used for instructions and prompts alike.
        std::int64_t count;
        std::optional<LanguageError> failure;  // nothing: a ready draft
    } cases[] = {
        {0, 1, LanguageError::contextExceeded(0, 1)},
        {max, 0, std::nullopt},
        {max, -5, std::nullopt},
        {max, min, std::nullopt},
        {max, max, LanguageError::contextExceeded(max, max)},
        // Budget max - max/2 - 900 - max/10 = 3689348814741909424, below every count: the lines are
        // halved down to the word "Good.", which cannot be split.
        {max, max / 2, LanguageError::contextExceeded(3689348814741909424, max / 2)},
        {4096, -1, std::nullopt},
        {4096, max, LanguageError::contextExceeded(4096, max)},
        {-4096, 0, LanguageError::contextExceeded(-4096, 0)},
        {min, min, LanguageError::contextExceeded(min, min)},
    };
    for (const auto& c : cases) {
        // These cases have no names, so the two numbers identify the one that failed.
        SCOPED_TRACE(std::to_string(c.context) + " / " + std::to_string(c.count));
        ChunkedSummariser summariser(std::make_shared<FixedCountModel>(c.context, c.count), {}, {});
        try {
            const SummaryOutcome outcome = summariser.summarise(input, 1, {});
            // Getting here means a draft came back, which is wrong for a case that lists a
            // failure.
            EXPECT_FALSE(c.failure) << "ready";
            EXPECT_TRUE(std::holds_alternative<SummaryOutcome::Ready>(outcome.value));
        } catch (const LanguageError& error) {
            // Fatal, so that an unexpected error does not go on to dereference an empty optional.
            ASSERT_TRUE(c.failure) << error.description();
            EXPECT_EQ(error, *c.failure) << error.description();
        }
    }
}

}  // namespace
}  // namespace voxwell::core::testing
