// Cuts summary input lines into chunks that fit a token budget: tokens are estimated from
// characters with a ratio calibrated once from a real count, and every chunk is confirmed by the
// caller's token counter; a chunk that proves too large is split again. Also the text splitters the
// summariser uses to halve a chunk. A chunker is a value changed in place by `chunk`: one task at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VoxwellCore/summaries/SummaryInput.h"
#include "VoxwellCore/summaries/TranscriptChunk.h"

namespace voxwell::core {

struct TranscriptChunker {
    using Line = SummaryInput::Line;
    /// The tokens of a rendered text; may throw, and its error passes through unchanged.
    using TokenCounter = std::function<std::int64_t(const std::string&)>;

    static constexpr double calibrationMargin = 1.05;

    /// Estimated tokens per character.
    double ratio = 0.3;
    bool hasMeasured = false;

    /// The chunks of `lines` in order, each measuring at most `budget` tokens. Calibrates the
    /// ratio on the first candidate estimated to fill half the budget. Throws LanguageError
    /// (contextExceeded) for a budget below 1 or a line that cannot be split to fit, and
    /// CancellationError when `token` is stopped.
    std::vector<TranscriptChunk> chunk(const std::vector<Line>& lines, std::int64_t budget,
                                       const TokenCounter& counter, std::stop_token token = {});
    /// One chunk when the lines measure within the budget, else the chunks of their balanced
    /// halves, the left finished first.
    std::vector<TranscriptChunk> measureAndSplit(const std::vector<Line>& lines, std::int64_t budget,
                                                 const TokenCounter& counter, std::stop_token token = {}) const;

    /// Lines of the same speaker whose rendered forms fit `maximumCharacters` (a room of at least
    /// one character for the text): whole sentences where they fit, else packed words.
    static std::vector<Line> splitLongLine(const Line& line, std::int64_t maximumCharacters);
    /// Sentences end where whitespace follows terminators (and closing quotes or brackets).
    static std::vector<std::string> splitSentences(std::string_view text);
    /// The items joined with spaces into pieces of at most `limit` characters; a longer item is cut.
    static std::vector<std::string> packPieces(const std::vector<std::string>& items, std::int64_t limit);
    /// The split index nearest the middle by rendered characters, the earlier on ties: 1 for one line.
    static std::size_t balancedSplitIndex(const std::vector<Line>& lines);
    /// Two lines split between sentences, else between words, nearest the middle; nothing when the
    /// text has fewer than two words.
    static std::optional<std::pair<Line, Line>> halveLine(const Line& line);
};

}  // namespace voxwell::core
