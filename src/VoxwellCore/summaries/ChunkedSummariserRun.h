// The state of one summary run and the private signals of its stages; shared by the summariser's
// stage files only. A run belongs to one call of `summarise` and is touched by that call alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "VoxwellCore/summaries/ChunkedSummariser.h"

namespace voxwell::core {

struct ChunkedSummariser::Run {
    /// One input line given up in part or whole: every piece cut from the line books against it.
    struct Booking {
        std::int64_t weight = 0;
        std::int64_t skipped = 0;
    };

    Run(const SummaryInput& input, std::uint64_t seed, LanguageModelInfo info, std::stop_token token)
        : input(input), seed(seed), info(std::move(info)), token(std::move(token)) {}

    const SummaryInput& input;
    std::uint64_t seed = 0;
    LanguageModelInfo info;
    /// Rendered characters of every line plus one each; at least 1.
    std::int64_t totalCharacters = 1;
    std::int64_t skippedCharacters = 0;
    /// One per input line, in order; a piece that cannot be traced to its line gets one of its own.
    std::vector<Booking> bookings;
    std::map<DeclineReason, std::int64_t> skippedBy;
    std::map<DeclineReason, std::int64_t> notCombinedBy;
    bool answered = false;
    std::int64_t calls = 0;
    std::unordered_map<std::string, std::int64_t> instructionTokens;
    std::stop_token token;

    /// Books a given-up line, whole or a piece of the line at `booking`, and returns what it adds:
    /// the speaker counts once over the pieces of a line, and no line books more than its weight.
    std::int64_t bookSkipped(const Line& line, std::size_t booking);
};

/// Lines to take notes on, each with the index of its booking: the input line it is or was cut from.
struct ChunkedSummariser::TracedLines {
    std::vector<Line> lines;
    std::vector<std::size_t> bookings;
};

/// Ends the run as declined (outside the title stage).
struct ChunkedSummariser::Stop {
    DeclineReason reason;
};

/// What the host's gate threw, carried past the model-error handling untouched.
struct ChunkedSummariser::GateFailure {
    std::exception_ptr error;
};

/// What the host's wait threw; like a gate failure, it is no model error, even when it is a
/// LanguageError, so no stage may forgive it.
struct ChunkedSummariser::WaitFailure {
    std::exception_ptr error;
};

/// How one notes, combine, labelled-draft or title call ended.
struct ChunkedSummariser::CallOutcome {
    struct Text {
        std::string text;
    };
    struct Looped {
        std::string kept;
    };
    struct Refused {
        LanguageError error;
    };
    std::variant<Text, Looped, Refused> value;
};

/// Rendered characters (grapheme clusters of the NFC form) of the line, plus one.
std::int64_t weightOfLine(const SummaryInput::Line& line);

/// Valid text without whitespace (line breaks included) at either end.
std::string trimmedText(std::string_view text);

}  // namespace voxwell::core
