// The policy every model call of a run follows: numbered and seeded once, the host's gate and a
// cancellation check around every attempt, and one retry each framed, reseeded and after waiting.

#include "VoxwellCore/base/CancellationError.h"
#include "VoxwellCore/summaries/ChunkedSummariser.h"
#include "VoxwellCore/summaries/ChunkedSummariserRun.h"
#include "VoxwellCore/summaries/SummaryPrompts.h"
#include "VoxwellCore/summaries/TokenBudget.h"
#include "platform/Saturating.h"

namespace voxwell::core {

namespace {

// Turns a stop request into the error that summarise promises its caller.
void throwIfStopped(const std::stop_token& token) {
    if (token.stop_requested()) throw LanguageError::cancelled();
}

// What may change between the attempts of one call. A flag goes from false to true once and is not
// cleared, and each retry needs its own flag unset, so a call that starts with none set makes at
// most four attempts.
struct CallState {
    std::uint64_t seed = 0;
    bool framed = false;
    bool reseeded = false;
    bool waited = false;
};

}  // namespace

// Counts are cached in the run under the full instruction text, since several stages ask about the
// same instructions. A count that fails is not cached and ends as a LanguageError.
std::int64_t ChunkedSummariser::instructionTokens(const std::string& text, Run& run) const {
    if (const auto found = run.instructionTokens.find(text); found != run.instructionTokens.end()) {
        return found->second;
    }
    std::int64_t count = 0;
    try {
        count = generator_->instructionTokenCount(text, run.token);
    } catch (...) {
        throw LanguageError::from(std::current_exception());
    }
    run.instructionTokens.emplace(text, count);
    return count;
}

std::int64_t ChunkedSummariser::promptTokens(const std::string& prompt, Run& run) const {
    try {
        return generator_->promptTokenCount(prompt, run.token);
    } catch (...) {
        throw LanguageError::from(std::current_exception());
    }
}

// The token is checked on both sides of the gate: before, so a stopped run does not ask the host,
// and after, because the gate may have held the call back for a long time.
void ChunkedSummariser::awaitGate(Run& run) const {
    throwIfStopped(run.token);
    try {
        if (gate_) gate_(run.token);
    } catch (...) {
        // Wrapped so that summarise can tell a host exception from a model failure and rethrow the
        // original.
        throw GateFailure{std::current_exception()};
    }
    throwIfStopped(run.token);
}

void ChunkedSummariser::awaitRetry(Run& run) const {
    try {
        if (wait_) wait_(retryWait, run.token);
    } catch (...) {
        throw WaitFailure{std::current_exception()};
    }
    throwIfStopped(run.token);
}

// Makes one numbered call with its retries and sorts the end into text, looped text or a refusal;
// other failures are thrown. The number is taken once, before the loop, so a retry does not shift
// the seeds of later calls.
ChunkedSummariser::CallOutcome ChunkedSummariser::call(Run& run, CallKind kind, const std::string& prompt,
                                                       std::int64_t maxResponseTokens, bool framed) const {
    run.calls = platform::saturatingAdd(run.calls, 1);
    CallState state{SummaryPrompts::callSeed(run.seed, static_cast<std::uint64_t>(run.calls)), framed};
    const std::optional<std::string>& language = run.input.language;
    // Built anew for each attempt, because a refusal switches the framing on between attempts.
    const auto instructions = [&] {
        switch (kind) {
            case CallKind::notes: return SummaryPrompts::notesInstructions(language, state.framed, guidance_);
            case CallKind::combine: return SummaryPrompts::combineInstructions(language, state.framed, guidance_);
            case CallKind::labelledDraft:
                return SummaryPrompts::labelledDraftInstructions(language, state.framed, guidance_);
            case CallKind::title: break;
        }
        return SummaryPrompts::titleInstructions(language);
    };
    const auto purpose = [&] {
        switch (kind) {
            case CallKind::notes: return GenerationPurpose::notes;
            case CallKind::combine: return GenerationPurpose::combine;
            case CallKind::labelledDraft: return GenerationPurpose::labelledText;
            case CallKind::title: break;
        }
        return GenerationPurpose::title;
    };
    const RepetitionGuard guard = RepetitionGuard::standard();

    for (;;) {
        awaitGate(run);
        GenerationRequest request{purpose(), instructions(), prompt, maxResponseTokens,
                                  state.reseeded ? SummaryPrompts::retryTemperature : SummaryPrompts::temperature,
                                  SummaryPrompts::sampling(state.seed)};
        std::optional<GenerationResult> result;
        std::optional<LanguageError> failure;
        try {
            result = generator_->generate(request, guard, run.token);
        } catch (...) {
            failure = LanguageError::from(std::current_exception());
        }

        if (result) {
            // Set even for a looped answer: it shows that the model accepts the language, which
            // changes how a later unsupportedLanguage failure is treated.
            run.answered = true;
            if (!result->hasRepetition()) return {CallOutcome::Text{trimmedText(result->text)}};
            // A second loop is not retried; the text that came with it is handed back so the
            // caller can still use it.
            if (state.reseeded) return {CallOutcome::Looped{trimmedText(result->text)}};
            throwIfStopped(run.token);
            state.seed = SummaryPrompts::retrySeed(state.seed);
            state.reseeded = true;
            continue;
        }

        switch (failure->kind()) {
            case LanguageError::Kind::guardrail:
            case LanguageError::Kind::refusal:
                // Title instructions take no framing, so a second title attempt would ask the same
                // thing again.
                if (state.framed || kind == CallKind::title) return {CallOutcome::Refused{*failure}};
                throwIfStopped(run.token);
                state.framed = true;
                continue;
            case LanguageError::Kind::repetition:
                // Here the loop came as an error without any text, so the kept part stays empty.
                if (state.reseeded) return {CallOutcome::Looped{}};
                throwIfStopped(run.token);
                state.seed = SummaryPrompts::retrySeed(state.seed);
                state.reseeded = true;
                continue;
            case LanguageError::Kind::timeout:
            case LanguageError::Kind::busy:
                // The wait is granted once per call, whether for a timeout or a busy answer: a
                // timeout followed by busy ends here.
                if (state.waited) throw *failure;
                awaitRetry(run);
                state.waited = true;
                continue;
            case LanguageError::Kind::unsupportedLanguage:
                // After an earlier answer this counts as a refusal of this one prompt. Before any
                // answer it declines the whole run as a language the model cannot handle.
                if (run.answered) return {CallOutcome::Refused{*failure}};
                throw Stop{DeclineReason::language};
            default: throw *failure;
        }
    }
}

// Asks the model for a structured draft. Nothing returned means that writeDraft should go on to
// labelled text, which is why refusals, loops and unreadable answers are not retried here; a
// timeout or busy answer gets one wait with the seed unchanged.
std::optional<SummaryDraftValue> ChunkedSummariser::guidedCall(Run& run, const std::string& prompt,
                                                               std::int64_t allowance,
                                                               const std::vector<std::string>& speakers) const {
    run.calls = platform::saturatingAdd(run.calls, 1);
    const std::uint64_t seed = SummaryPrompts::callSeed(run.seed, static_cast<std::uint64_t>(run.calls));
    bool waited = false;
    for (;;) {
        awaitGate(run);
        const GenerationRequest request{GenerationPurpose::draft,
                                        SummaryPrompts::guidedDraftInstructions(run.input.language, false, guidance_),
                                        prompt,
                                        allowance,
                                        SummaryPrompts::temperature,
                                        SummaryPrompts::sampling(seed)};
        std::optional<SummaryDraftValue> answer;
        std::optional<LanguageError> failure;
        try {
            answer = generator_->generateDraft(request, run.token);
        } catch (...) {
            failure = LanguageError::from(std::current_exception());
        }

        if (answer) {
            SummaryDraftValue draft = assembleDraft(*answer, speakers);
            run.answered = true;
            // An answer can be well formed and still hold nothing once cleaned, and then it counts
            // as no draft.
            if (draft.isEmpty()) return std::nullopt;
            return draft;
        }

        switch (failure->kind()) {
            case LanguageError::Kind::guardrail:
            case LanguageError::Kind::refusal:
            case LanguageError::Kind::repetition:
            case LanguageError::Kind::unsupportedCapability:
            case LanguageError::Kind::decoding: return std::nullopt;
            case LanguageError::Kind::timeout:
            case LanguageError::Kind::busy:
                if (waited) throw *failure;
                awaitRetry(run);
                waited = true;
                continue;
            case LanguageError::Kind::unsupportedLanguage:
                if (run.answered) return std::nullopt;
                throw Stop{DeclineReason::language};
            default: throw *failure;
        }
    }
}

}  // namespace voxwell::core
