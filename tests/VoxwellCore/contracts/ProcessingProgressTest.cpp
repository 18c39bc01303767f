/*
 * Checks the values that describe processing progress: the step label of a snapshot, the texts
 * shown for steps, the numbering of steps, and the equality and lookup rules of plans and events.
 * The first three tests loop over tables whose rows hold an input and the exact text expected.
 * SCOPED_TRACE puts the row's name or value in a failure message, since the assertions share one
 * source line. The tests share only the row helper and no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VoxwellCore/contracts/PrepareEvent.h"
#include "VoxwellCore/contracts/ProcessingCopy.h"
#include "VoxwellCore/contracts/ProcessingSnapshot.h"

namespace voxwell::core {
namespace {

// Leaves the third field empty, because the tests that use this helper look only at results that
// depend on the step and its state.
StepStatus row(ProcessingStep step, StepState state) { return StepStatus{step, std::move(state), ""}; }

// The label gives the place of the current step among the rows that are not skipped. In "first
// skipped" the skipped row drops out of both numbers, so the active second row becomes step 1 of
// 2.
TEST(ProcessingSnapshotTest, StepLabelCountsTheRowsNotSkipped) {
    using enum ProcessingStep;
    struct Case {
        const char* name;
        std::vector<StepStatus> steps;
        const char* label;
    };
    // The edge rows fix the limits: with all rows done the label stays on the last one, 3 of 3,
    // and with nothing to count the number is still 1 while the total is 0. When a step is listed
    // twice, the place comes from the first row with that step, so the active row at the end gives
    // 1, not 3.
    const Case cases[] = {
        {"second active", {row(transcribing, Step::Done{}), row(separating, Step::Active{}), row(matching, Step::Waiting{})},
         "Step 2 of 3"},
        {"first skipped",
         {row(transcribing, Step::Skipped{"Imported text"}), row(separating, Step::Active{0.5}),
          row(matching, Step::Waiting{})},
         "Step 1 of 2"},
        {"all done", {row(transcribing, Step::Done{}), row(separating, Step::Done{}), row(matching, Step::Done{})},
         "Step 3 of 3"},
        {"no rows", {}, "Step 1 of 0"},
        {"all skipped", {row(transcribing, Step::Skipped{"a"}), row(matching, Step::Skipped{"b"})}, "Step 1 of 0"},
        {"active step listed twice, the first row counts",
         {row(separating, Step::Done{}), row(transcribing, Step::Done{}), row(separating, Step::Active{})},
         "Step 1 of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessingSnapshot snapshot;
        snapshot.steps = c.steps;
        EXPECT_EQ(snapshot.stepLabel(), c.label);
    }
}

TEST(ProcessingCopyTest, PercentSuffixRoundsHalvesAwayFromZero) {
    struct Case {
        std::optional<double> fraction;
        const char* text;
    };
    // The fraction is multiplied by 100 before rounding: 0.125 gives 12.5 and then 13, and -0.005
    // gives -0.5 and then -1. An absent fraction, a value that is not finite, or a percentage that
    // does not fit an int64 gives no suffix at all, not even the dot.
    const Case cases[] = {
        {0.456, " \u00b7 46%"},
        {0.005, " \u00b7 1%"},
        {0.125, " \u00b7 13%"},
        {0.285, " \u00b7 28%"},  // 0.285 * 100 is 28.4999... in double
        {1.0, " \u00b7 100%"},
        {0.0, " \u00b7 0%"},
        {-0.005, " \u00b7 -1%"},
        {std::nullopt, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {1e300, ""},
        {-1e300, ""},
        {9.3e16, ""},  // 9.3e18 percent: just beyond int64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction ? std::to_string(*c.fraction) : "none");
        EXPECT_EQ(ProcessingCopy::percentSuffix(c.fraction), c.text);
    }
}

TEST(ProcessingCopyTest, SubtitlesFollowStepAndState) {
    using enum ProcessingStep;
    struct Case {
        ProcessingStep step;
        StepState state;
        std::optional<std::int64_t> voices;
        std::vector<std::string> compared;
        const char* text;
    };
    // The voice count matters only once separating is done: a waiting step ignores the 3. A count
    // of 0 has its own text, while an absent count falls back to "Done". A skipped step shows its
    // own reason, even when names or a count are at hand. The percent suffix follows an active
    // step's text when it has a fraction.
    const Case cases[] = {
        {separating, Step::Done{}, 2, {}, "2 voices found"},
        {separating, Step::Done{}, 1, {}, "1 voice found"},
        {separating, Step::Done{}, 0, {}, "No speech found"},
        {separating, Step::Done{}, std::nullopt, {}, "Done"},
        {separating, Step::Waiting{}, 3, {}, "Finds who spoke when"},
        {separating, Step::Active{0.5}, {}, {}, "Listening for different voices \u00b7 50%"},
        {matching, Step::Active{}, {}, {"Ana", "Ben", "Cleo"}, "Compared with Ana, Ben and Cleo"},
        {matching, Step::Done{}, {}, {"Ana", "Ben"}, "Compared with Ana and Ben"},
        {matching, Step::Waiting{}, {}, {}, "No saved voices yet"},
        {transcribing, Step::Active{}, {}, {}, "Turning speech into text"},
        {transcribing, Step::Active{0.125}, {}, {}, "Turning speech into text \u00b7 13%"},
        {transcribing, Step::Waiting{}, {}, {}, "Parakeet, on device"},
        {transcribing, Step::Done{}, {}, {}, "Parakeet, on device"},
        {matching, Step::Skipped{"No voices to compare"}, {}, {"Ana"}, "No voices to compare"},
        {separating, Step::Skipped{"Turned off"}, 2, {}, "Turned off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProcessingCopy::subtitle(c.step, c.state, c.voices, c.compared), c.text);
    }
    // Lists too short to need a comma or "and" are checked here; the table covers two and three
    // names.
    EXPECT_EQ(ProcessingCopy::list({}), "");
    EXPECT_EQ(ProcessingCopy::list({"Ana"}), "Ana");
}

TEST(ProcessingStepTest, NumberedOrderedAndTitled) {
    // Valid numbers run from 1 to 3, so 0 and 4 lie just outside either end. The same number is
    // the JSON form.
    EXPECT_EQ(parseProcessingStep(0), std::nullopt);
    EXPECT_EQ(parseProcessingStep(4), std::nullopt);
    EXPECT_EQ(parseProcessingStep(2), ProcessingStep::separating);
    EXPECT_LT(ProcessingStep::transcribing, ProcessingStep::matching);
    EXPECT_EQ(pastTitle(ProcessingStep::transcribing), "Transcribed");
    EXPECT_EQ(pastTitle(ProcessingStep::matching), "Matching saved voices");
    EXPECT_EQ(toJSON(ProcessingStep::matching).encoded(), "3");
    // A whole number written as 2.0 is accepted, but a number out of range or a digit in a string
    // throws.
    EXPECT_EQ(processingStepFromJSON(mcp::JSONValue::parse("2.0")), ProcessingStep::separating);
    EXPECT_THROW(processingStepFromJSON(mcp::JSONValue(4)), DecodingError);
    EXPECT_THROW(processingStepFromJSON(mcp::JSONValue("1")), DecodingError);

    // The comparison is exact, so changed weights must add up to precisely 1.0 in double, in the
    // order they are iterated. Shares that add up to 1 on paper can miss it by a rounding error.
    double total = 0;
    for (const auto& [step, share] : ProcessingCopy::weights()) total += share;
    EXPECT_EQ(total, 1.0);
    EXPECT_EQ(ProcessingCopy::weights().size(), 3u);
}

TEST(ProcessingValuesTest, StateKeysPlansAndEvents) {
    EXPECT_EQ(row(ProcessingStep::matching, Step::Active{}).stateKey(), "inProgress");
    EXPECT_EQ(row(ProcessingStep::matching, Step::Skipped{"x"}).stateKey(), "skipped");
    EXPECT_EQ(row(ProcessingStep::matching, Step::Done{}).stateKey(), "done");

    // The plan lists asr twice on purpose: stepFor must return the first match, the one with 3
    // seconds and not 5.
    const PreparePlan plan{{{PrepareStage::asr, 3, false, false}, {PrepareStage::asr, 5, true, true}}, true};
    EXPECT_EQ(plan.stepFor(PrepareStage::asr)->expectedSeconds, 3);
    EXPECT_EQ(plan.stepFor(PrepareStage::warmup), std::nullopt);
    EXPECT_FALSE(isNotNemotron(PrepareStage::nemotron));
    EXPECT_TRUE(isNotNemotron(PrepareStage::warmup));
    EXPECT_EQ(parsePrepareStage("ASR"), std::nullopt);

    // A download with no known fraction is a different event from one at 0.0.
    EXPECT_NE(PrepareEvent{Prepare::Downloading{}}, PrepareEvent{Prepare::Downloading{0.0}});
    EXPECT_EQ(PrepareEvent{Prepare::Downloading{}}, PrepareEvent{Prepare::Downloading{}});
    EXPECT_NE(PrepareEvent{Prepare::StageStarted{PrepareStage::asr}}, PrepareEvent{Prepare::StageFinished{PrepareStage::asr}});

    EXPECT_EQ(queueReasonFromJSON(toJSON(QueueReason::pausedByBackgroundExpiry)), QueueReason::pausedByBackgroundExpiry);
    // The two messages differ in bytes, one composed and one with a combining accent, yet the
    // phases must be equal.
    EXPECT_EQ(ProcessingPhase{Phase::Failed{"caf\u00e9"}}, ProcessingPhase{Phase::Failed{"cafe\u0301"}});
}

}  // namespace
}  // namespace voxwell::core
