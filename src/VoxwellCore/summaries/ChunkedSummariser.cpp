/*
 * Runs a whole summary from weighed lines to a finished draft. summarise weighs each line, sets up
 * the run and turns internal stop signals and wrapped host errors into its result or exception;
 * runStages does the work between. There the chunk budget is fixed first, each chunk is read into
 * notes in order, several notes are combined, and the room left for an answer decides whether a
 * draft can be written. The Run object is passed through the stages and gathers bookings, skipped
 * characters and refusal counts.
 */
#include "VoxwellCore/summaries/ChunkedSummariser.h"

#include <algorithm>
#include <numeric>

#include "VoxwellCore/base/CancellationError.h"
#include "VoxwellCore/summaries/ChunkedSummariserRun.h"
#include "VoxwellCore/summaries/SummaryPrompts.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/TokenBudget.h"
#include "platform/Saturating.h"
#include "platform/Unicode.h"

namespace voxwell::core {

namespace {

/// The host's own error as it was thrown; a cancellation as the run's `cancelled`.
[[noreturn]] void rethrowHostError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        throw LanguageError::cancelled();
    }
}

}  // namespace

std::int64_t weightOfLine(const SummaryInput::Line& line) {
    // A line of 12 characters weighs 13, and one that renders to nothing still weighs 1.
    return platform::saturatingAdd(static_cast<std::int64_t>(platform::graphemeCount(line.rendered())), 1);
}

std::string trimmedText(std::string_view text) {
    // The trimmed view may point into this storage, so it is copied to an owned string before the
    // storage goes away.
    std::string storage;
    return std::string(SummaryText::trimmedWhitespace(SummaryText::valid(text, storage)));
}

ChunkedSummariser::ChunkedSummariser(std::shared_ptr<TextGenerating> generator, Gate gate, Wait wait,
                                     std::optional<std::string> guidance)
    : generator_(std::move(generator)),
      gate_(std::move(gate)),
      wait_(std::move(wait)),
      guidance_(SummaryPrompts::effectiveGuidance(guidance)) {}

ChunkedSummariser::Outcome ChunkedSummariser::summarise(const SummaryInput& input, std::uint64_t seed,
                                                        const ProgressHandler& progress,
                                                        std::stop_token token) const {
    // The model's own description is read inside the handler: its failures end the run like any other.
    bool guided = false;
    try {
        LanguageModelInfo info = generator_->modelInfo();
        // Declared outside the try block so that the handler for a decline can still report the
        // method the model supports.
        guided = info.supportsGuidedGeneration;
        Run run(input, seed, std::move(info), std::move(token));
        std::int64_t total = 0;
        run.bookings.reserve(input.lines.size());
        for (const Line& line : input.lines) {
            // One booking per input line, in input order: runStages relies on booking i belonging
            // to line i.
            run.bookings.push_back({weightOfLine(line)});
            total = platform::saturatingAdd(total, run.bookings.back().weight);
        }
        run.totalCharacters = std::max<std::int64_t>(total, 1);
        return runStages(run, progress);
    } catch (const Stop& stop) {
        return Outcome::declined(stop.reason, guided ? Method::structured : Method::plainText);
    } catch (const GateFailure& failure) {
        rethrowHostError(failure.error);
    } catch (const WaitFailure& failure) {
        rethrowHostError(failure.error);
    } catch (const CancellationError&) {
        throw LanguageError::cancelled();
    }
}

ChunkedSummariser::Outcome ChunkedSummariser::runStages(Run& run, const ProgressHandler& progress) const {
    const auto send = [&](const Progress& event) {
        if (progress) progress(event);
    };
    send(Progress::preparing());

    // Measured in the framed form, the one a refused notes call is retried with, so the chunk
    // budget accounts for that retry.
    const std::int64_t instructions =
        instructionTokens(SummaryPrompts::notesInstructions(run.input.language, true, guidance_), run);
    const TokenBudget budget(run.info.contextSize, instructions);
    if (!budget.fitsBudget()) throw LanguageError::contextExceeded(run.info.contextSize, instructions);

    std::vector<std::size_t> lineBookings(run.input.lines.size());
    std::iota(lineBookings.begin(), lineBookings.end(), std::size_t{0});
    const std::vector<TracedLines> chunks = chunkLines(run.input.lines, lineBookings, budget.chunkBudget(), run);

    std::vector<std::string> notes;
    const auto count = static_cast<std::int64_t>(chunks.size());
    for (std::int64_t i = 0; i < count; ++i) {
        send(Progress::reading(i + 1, count));
        std::vector<std::string> taken =
            takeNotes(chunks[static_cast<std::size_t>(i)], budget.chunkBudget(), false, false, 0, run);
        for (std::string& note : taken) notes.push_back(std::move(note));
    }
    // No chunk gave a note, so there is nothing to draft from.
    if (notes.empty()) throw LanguageError::decoding();

    if (notes.size() >= 2) {
        send(Progress::combining());
        notes = combineRounds(std::move(notes), run);
    }
    send(Progress::finishing());

    const AnswerBudget answer = answerBudget(notes, run);
    if (answer.tooLong) {
        // Several notes left over mean combining did not get them down to one, so the run declines
        // with the reason that dominates the tally: 2 guardrail counts of 3 give guardrail, 1 of 2
        // gives refused. A single note that is too long is a context error instead.
        if (notes.size() > 1) throw Stop{dominantDeclineReason(run.notCombinedBy)};
        throw LanguageError::contextExceeded(run.info.contextSize, promptTokens(SummaryPrompts::draftPrompt(notes), run));
    }

    auto [draft, method] = writeDraft(notes, distinctSpeakers(run.input), answer.allowance, run);
    if (!draft.title) draft.title = writeTitle(notes, run);
    return Outcome::ready(std::move(draft), method, run.skippedCharacters > 0);
}

}  // namespace voxwell::core
