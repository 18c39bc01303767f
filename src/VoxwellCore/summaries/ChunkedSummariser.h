// Turns one transcript into a summary draft through a language model: notes on every chunk that
// fits the context, notes combined in rounds, a draft and, when it has none, a title. The app calls
// `summarise` on its own task; a run makes one model call at a time on the calling thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "VoxwellCore/contracts/LanguageError.h"
#include "VoxwellCore/contracts/TextGenerating.h"
#include "VoxwellCore/summaries/ActionItemGroup.h"
#include "VoxwellCore/summaries/RecordingSummary.h"
#include "VoxwellCore/summaries/SummaryDraftValue.h"
#include "VoxwellCore/summaries/SummaryInput.h"
#include "VoxwellCore/summaries/SummaryOutcome.h"

namespace voxwell::core {

class ChunkedSummariser {
public:
    using Outcome = SummaryOutcome;
    using DeclineReason = RecordingSummary::DeclineReason;
    using Method = RecordingSummary::Method;
    using Line = SummaryInput::Line;

    /// Where a run is, sent on the running thread.
    struct Progress {
        /// Notes are being taken on chunk `part` (from 1) of `of`.
        struct Reading {
            std::int64_t part = 0;
            std::int64_t of = 0;
            friend bool operator==(const Reading&, const Reading&) = default;
        };
        struct Preparing {
            friend bool operator==(const Preparing&, const Preparing&) = default;
        };
        struct Combining {
            friend bool operator==(const Combining&, const Combining&) = default;
        };
        struct Finishing {
            friend bool operator==(const Finishing&, const Finishing&) = default;
        };

        std::variant<Reading, Preparing, Combining, Finishing> value;

        static Progress reading(std::int64_t part, std::int64_t of) { return {Reading{part, of}}; }
        static Progress preparing() { return {Preparing{}}; }
        static Progress combining() { return {Combining{}}; }
        static Progress finishing() { return {Finishing{}}; }

        friend bool operator==(const Progress&, const Progress&) = default;
    };

    /// Awaited before every attempt of every model call; it may hold the call back or throw to
    /// refuse it, which ends the run with that very exception.
    using Gate = std::function<void(std::stop_token)>;
    /// The one back-off, after a timeout or busy answer; what it throws ends the run unchanged.
    using Wait = std::function<void(std::chrono::milliseconds, std::stop_token)>;
    using ProgressHandler = std::function<void(const Progress&)>;

    static constexpr std::int64_t loopedKeepWords = 40;
    /// Nested halvings of one chunk for looped answers; a loop past them is kept as it is, or its
    /// lines are given up when it kept nothing.
    static constexpr std::int64_t maxLoopedHalvings = 3;
    static constexpr std::int64_t maxCombineRounds = 4;
    static constexpr std::chrono::milliseconds retryWait{2000};
    static constexpr std::int64_t notesOnlyLimit = 1200;
    static constexpr std::int64_t minimumDraftRoom = 300;

    /// `guidance` is kept in its effective form: cleaned, and left out when empty or the default.
    ChunkedSummariser(std::shared_ptr<TextGenerating> generator, Gate gate, Wait wait,
                      std::optional<std::string> guidance = std::nullopt);

    const std::optional<std::string>& guidance() const noexcept { return guidance_; }

    /// A ready draft or a decline. Throws LanguageError (`cancelled` once `token` is stopped), or
    /// what the gate or the wait callback threw, as it was thrown.
    Outcome summarise(const SummaryInput& input, std::uint64_t seed, const ProgressHandler& progress,
                      std::stop_token token = {}) const;

    // Pure steps of the stages.

    /// The whitespace-separated pieces that hold a letter or a number.
    static std::int64_t contentWordCount(std::string_view text);
    /// Two non-empty halves: a balanced split of the lines, or one line halved; nothing when the
    /// lines cannot be split.
    static std::optional<std::pair<std::vector<Line>, std::vector<Line>>> halveLines(const std::vector<Line>& lines);
    /// `guardrail` or `language` when it holds more than half of all counts, else `refused`.
    static DeclineReason dominantDeclineReason(const std::map<DeclineReason, std::int64_t>& counts);
    /// The input's speaker names, each once, in order of first appearance.
    static std::vector<std::string> distinctSpeakers(const SummaryInput& input);
    /// The entries trimmed, without empty ones and ones that say nothing.
    static std::vector<std::string> keptLines(const std::vector<std::string>& lines);
    /// The draft trimmed, without entries that say nothing, its owners matched to the speakers.
    static SummaryDraftValue assembleDraft(const SummaryDraftValue& draft, const std::vector<std::string>& speakers);
    static ActionItemGroup cleanActionGroup(const ActionItemGroup& group, const std::vector<std::string>& speakers);

private:
    struct Run;
    struct TracedLines;
    struct Stop;
    struct GateFailure;
    struct WaitFailure;
    struct CallOutcome;
    enum class CallKind { notes, combine, labelledDraft, title };
    struct AnswerBudget {
        std::int64_t allowance = 0;
        bool tooLong = false;
    };

    Outcome runStages(Run& run, const ProgressHandler& progress) const;

    // The call policy.
    std::int64_t instructionTokens(const std::string& text, Run& run) const;
    std::int64_t promptTokens(const std::string& prompt, Run& run) const;
    void awaitGate(Run& run) const;
    void awaitRetry(Run& run) const;
    CallOutcome call(Run& run, CallKind kind, const std::string& prompt, std::int64_t maxResponseTokens,
                     bool framed) const;
    std::optional<SummaryDraftValue> guidedCall(Run& run, const std::string& prompt, std::int64_t allowance,
                                                const std::vector<std::string>& speakers) const;

    // Notes and combining.
    std::int64_t notesPromptTokens(const std::string& rendered, Run& run) const;
    /// The chunks of `lines` under `budget`, by a new chunker counting notes prompts, each line
    /// traced to the booking of the line at the same index of `bookings`.
    std::vector<TracedLines> chunkLines(const std::vector<Line>& lines, std::span<const std::size_t> bookings,
                                        std::int64_t budget, Run& run) const;
    /// `loopedHalvings`: how many times the chunk these lines belong to was halved for a loop.
    std::vector<std::string> takeNotes(const TracedLines& lines, std::int64_t budget, bool tightened, bool framed,
                                       std::int64_t loopedHalvings, Run& run) const;
    std::vector<std::string> takeNotesOnHalves(const TracedLines& lines,
                                               std::pair<std::vector<Line>, std::vector<Line>> halves,
                                               std::int64_t budget, bool tightened, bool framed,
                                               std::int64_t loopedHalvings, Run& run) const;
    static void recordSkipped(const TracedLines& lines, const std::optional<LanguageError>& error, Run& run);
    std::vector<std::string> combineRounds(std::vector<std::string> notes, Run& run) const;
    std::vector<std::vector<std::string>> groupNotes(const std::vector<std::string>& notes, std::int64_t budget,
                                                     Run& run) const;
    std::vector<std::string> combineGroup(const std::vector<std::string>& notes, bool framed, Run& run) const;
    std::vector<std::string> combineHalves(const std::vector<std::string>& notes, bool framed, Run& run) const;

    // Draft and title.
    AnswerBudget answerBudget(const std::vector<std::string>& notes, Run& run) const;
    std::pair<SummaryDraftValue, Method> writeDraft(const std::vector<std::string>& notes,
                                                    const std::vector<std::string>& speakers, std::int64_t allowance,
                                                    Run& run) const;
    std::optional<std::string> writeTitle(const std::vector<std::string>& notes, Run& run) const;

    std::shared_ptr<TextGenerating> generator_;
    Gate gate_;
    Wait wait_;
    std::optional<std::string> guidance_;
};

}  // namespace voxwell::core
