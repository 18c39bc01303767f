// The map and reduce halves of a run: notes on every chunk (halved a few times at most on a loop,
// once on a refusal, cut again once when the model says it does not fit, given up past that, each
// line booked once however it was cut), and the notes combined in rounds of groups that fit one prompt.

#include <algorithm>
#include <optional>

#include "VoxwellCore/summaries/ChunkedSummariser.h"
#include "VoxwellCore/summaries/ChunkedSummariserRun.h"
#include "VoxwellCore/summaries/SplitWords.h"
#include "VoxwellCore/summaries/SummaryPrompts.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/TokenBudget.h"
#include "VoxwellCore/summaries/TranscriptChunker.h"
#include "platform/Saturating.h"
#include "platform/Unicode.h"

namespace voxwell::core {

using platform::saturatingAdd;
using platform::saturatingMultiply;

namespace {

RecordingSummary::DeclineReason reasonOf(const LanguageError& error) {
    switch (error.kind()) {
        case LanguageError::Kind::guardrail: return RecordingSummary::DeclineReason::guardrail;
        case LanguageError::Kind::unsupportedLanguage: return RecordingSummary::DeclineReason::language;
        default: return RecordingSummary::DeclineReason::refused;
    }
}

std::int64_t countOf(const std::map<RecordingSummary::DeclineReason, std::int64_t>& counts,
                     RecordingSummary::DeclineReason reason) {
    const auto found = counts.find(reason);
    return found == counts.end() ? 0 : found->second;
}

template <typename T>
std::vector<T> concatenated(std::vector<T> first, std::vector<T> second) {
    first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    return first;
}

/// Bytes of what cutting a text at whitespace and joining the pieces with spaces keeps as it is,
/// however the pieces are segmented again: of every character that is not whitespace, its code
/// points before any whitespace. A space can absorb what follows it into a character of its own
/// (or of a prepended sign), so a mark standing alone counts nothing, nor does what follows a
/// space inside a character: a join may put a space before them.
std::size_t contentBytes(std::string_view text) {
    std::string storage;
    std::size_t bytes = 0;
    for (const std::string_view character : SummaryText::characters(SummaryText::valid(text, storage))) {
        if (SummaryText::isWhitespace(character)) continue;
        // Only characters that start beyond ASCII can be absorbed by a space.
        if (static_cast<unsigned char>(character.front()) >= 0x80 &&
            platform::graphemeCount(" " + std::string(character)) == 1) {
            continue;
        }
        for (std::size_t at = 0; at < character.size();) {
            const platform::DecodedScalar scalar = platform::decodeScalar(character, at);
            if (platform::isWhiteSpace(scalar.value)) break;
            bytes += scalar.length;
            at += scalar.length;
        }
    }
    return bytes;
}

/// Follows the chunker's lines back to the lines it was given. The chunker keeps a line whole or
/// cuts it at whitespace (an over-long word at a character), so the pieces of a line follow one
/// another with its speaker and, together, exactly its content bytes.
class PieceTracer {
public:
    explicit PieceTracer(const std::vector<SummaryInput::Line>& lines) : lines_(lines) {}

    /// The index of the line `piece` is or was cut from, in chunk order; nothing from the first
    /// piece that does not fit on.
    std::optional<std::size_t> lineOf(const SummaryInput::Line& piece) {
        if (lost_) return std::nullopt;
        const bool nextSpeaker = next_ < lines_.size() && piece.speaker == lines_[next_].speaker;
        if (open_ && left_ > 0) {
            const std::size_t bytes = contentBytes(piece.text);
            if (piece.speaker == lines_[*open_].speaker && bytes <= left_) {
                left_ -= bytes;
                return open_;
            }
        } else if (nextSpeaker && piece.text == lines_[next_].text) {
            open_.reset();
            return next_++;
        } else if (open_ && piece.speaker == lines_[*open_].speaker && contentBytes(piece.text) == 0) {
            return open_;  // whitespace a sentence split left at the end of the line
        } else if (nextSpeaker) {
            const std::size_t bytes = contentBytes(piece.text);
            const std::size_t whole = contentBytes(lines_[next_].text);
            if (bytes <= whole) {
                open_ = next_++;
                left_ = whole - bytes;
                return open_;
            }
        }
        lost_ = true;
        return std::nullopt;
    }

private:
    const std::vector<SummaryInput::Line>& lines_;
    std::size_t next_ = 0;
    /// The line whose pieces are being matched, and its content bytes not matched yet.
    std::optional<std::size_t> open_;
    std::size_t left_ = 0;
    bool lost_ = false;
};

}  // namespace

std::int64_t ChunkedSummariser::Run::bookSkipped(const Line& line, std::size_t booking) {
    Booking& of = bookings[booking];
    std::int64_t weight = weightOfLine(line);
    if (of.skipped > 0) {
        // Another piece of this line is booked already, and its speaker with it.
        const auto speaker = static_cast<std::int64_t>(platform::graphemeCount(platform::nfc(line.speaker + ": ")));
        weight = platform::saturatingSubtract(weight, speaker);
    }
    weight = std::clamp<std::int64_t>(weight, 0, of.weight - of.skipped);
    of.skipped += weight;
    return weight;
}

std::int64_t ChunkedSummariser::contentWordCount(std::string_view text) {
    std::int64_t count = 0;
    for (const std::string& word : splitWords(text)) {
        const std::vector<std::string_view> characters = SummaryText::characters(word);
        if (std::any_of(characters.begin(), characters.end(), SummaryText::isLetterOrNumber)) ++count;
    }
    return count;
}

std::optional<std::pair<std::vector<ChunkedSummariser::Line>, std::vector<ChunkedSummariser::Line>>>
ChunkedSummariser::halveLines(const std::vector<Line>& lines) {
    if (lines.empty()) return std::nullopt;
    if (lines.size() == 1) {
        auto halves = TranscriptChunker::halveLine(lines.front());
        if (!halves) return std::nullopt;
        return std::pair{std::vector<Line>{std::move(halves->first)}, std::vector<Line>{std::move(halves->second)}};
    }
    const auto k = static_cast<std::ptrdiff_t>(TranscriptChunker::balancedSplitIndex(lines));
    return std::pair{std::vector<Line>(lines.begin(), lines.begin() + k), std::vector<Line>(lines.begin() + k, lines.end())};
}

ChunkedSummariser::DeclineReason ChunkedSummariser::dominantDeclineReason(
    const std::map<DeclineReason, std::int64_t>& counts) {
    // More than half of the total is more than all the other counts together: exact where twice a
    // count or the total would overflow.
    const auto holdsMajority = [&](DeclineReason reason) {
        std::int64_t others = 0;
        for (const auto& [other, count] : counts) {
            if (other != reason) others = saturatingAdd(others, count);
        }
        return countOf(counts, reason) > others;
    };
    if (holdsMajority(DeclineReason::guardrail)) return DeclineReason::guardrail;
    if (holdsMajority(DeclineReason::language)) return DeclineReason::language;
    return DeclineReason::refused;
}

std::int64_t ChunkedSummariser::notesPromptTokens(const std::string& rendered, Run& run) const {
    return promptTokens(SummaryPrompts::notesPrompt(rendered), run);
}

std::vector<ChunkedSummariser::TracedLines> ChunkedSummariser::chunkLines(const std::vector<Line>& lines,
                                                                         std::span<const std::size_t> bookings,
                                                                         std::int64_t budget, Run& run) const {
    TranscriptChunker chunker;
    std::vector<TranscriptChunk> chunks = chunker.chunk(
        lines, budget, [&](const std::string& rendered) { return notesPromptTokens(rendered, run); }, run.token);
    // The chunker never drops a line and cuts one into two pieces or more: as many lines as it was
    // given are those lines, in order.
    std::size_t count = 0;
    for (const TranscriptChunk& chunk : chunks) count += chunk.lines.size();
    const bool uncut = count == lines.size();
    PieceTracer tracer(lines);
    std::size_t index = 0;
    std::vector<TracedLines> traced;
    traced.reserve(chunks.size());
    for (TranscriptChunk& chunk : chunks) {
        TracedLines& next = traced.emplace_back(TracedLines{std::move(chunk.lines), {}});
        next.bookings.reserve(next.lines.size());
        for (const Line& line : next.lines) {
            if (const std::optional<std::size_t> from = uncut ? std::optional(index++) : tracer.lineOf(line)) {
                next.bookings.push_back(bookings[*from]);
            } else {
                run.bookings.push_back({weightOfLine(line)});
                next.bookings.push_back(run.bookings.size() - 1);
            }
        }
    }
    return traced;
}

void ChunkedSummariser::recordSkipped(const TracedLines& lines, const std::optional<LanguageError>& error,
                                      Run& run) {
    std::int64_t weight = 0;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        weight = saturatingAdd(weight, run.bookSkipped(lines.lines[i], lines.bookings[i]));
    }
    run.skippedCharacters = saturatingAdd(run.skippedCharacters, weight);
    const DeclineReason reason = error ? reasonOf(*error) : DeclineReason::refused;
    run.skippedBy[reason] = saturatingAdd(run.skippedBy[reason], weight);
    if (run.totalCharacters < saturatingMultiply(2, run.skippedCharacters)) {
        throw Stop{dominantDeclineReason(run.skippedBy)};
    }
}

std::vector<std::string> ChunkedSummariser::takeNotesOnHalves(
    const TracedLines& lines, std::pair<std::vector<Line>, std::vector<Line>> halves, std::int64_t budget,
    bool tightened, bool framed, std::int64_t loopedHalvings, Run& run) const {
    // Halves of one line are both pieces of it; halves of more lines split between whole lines.
    const auto& all = lines.bookings;
    const bool oneLine = lines.lines.size() == 1;
    const auto middle = all.begin() + static_cast<std::ptrdiff_t>(oneLine ? all.size() : halves.first.size());
    const TracedLines first{std::move(halves.first), {all.begin(), middle}};
    const TracedLines second{std::move(halves.second), {oneLine ? all.begin() : middle, all.end()}};
    std::vector<std::string> notes = takeNotes(first, budget, tightened, framed, loopedHalvings, run);
    return concatenated(std::move(notes), takeNotes(second, budget, tightened, framed, loopedHalvings, run));
}

std::vector<std::string> ChunkedSummariser::takeNotes(const TracedLines& lines, std::int64_t budget, bool tightened,
                                                      bool framed, std::int64_t loopedHalvings, Run& run) const {
    std::optional<CallOutcome> outcome;
    try {
        outcome = call(run, CallKind::notes, SummaryPrompts::notesPrompt(SummaryInput::render(lines.lines)),
                       TokenBudget(run.info.contextSize, 0).reserve(), framed);
    } catch (const LanguageError& error) {
        if (error.kind() != LanguageError::Kind::contextExceeded || tightened) throw;
    }

    if (!outcome) {
        // The model found the chunk too large after all: cut it again, once, under a tighter budget.
        const std::int64_t tighter = TokenBudget::tightened(budget);
        std::vector<std::string> notes;
        for (const TracedLines& chunk : chunkLines(lines.lines, lines.bookings, tighter, run)) {
            notes = concatenated(std::move(notes), takeNotes(chunk, tighter, true, framed, loopedHalvings, run));
        }
        return notes;
    }

    if (auto* text = std::get_if<CallOutcome::Text>(&outcome->value)) {
        if (text->text.empty()) return {};
        return {std::move(text->text)};
    }
    if (auto* looped = std::get_if<CallOutcome::Looped>(&outcome->value)) {
        if (contentWordCount(looped->kept) >= loopedKeepWords) return {std::move(looped->kept)};
        // Halving stops after a few rounds: a model that loops on everything would otherwise be
        // asked about every single word.
        if (loopedHalvings < maxLoopedHalvings) {
            if (auto halves = halveLines(lines.lines)) {
                return takeNotesOnHalves(lines, std::move(*halves), budget, tightened, framed, loopedHalvings + 1, run);
            }
        }
        if (!looped->kept.empty()) return {std::move(looped->kept)};
        recordSkipped(lines, std::nullopt, run);
        return {};
    }
    const LanguageError& error = std::get<CallOutcome::Refused>(outcome->value).error;
    if (!framed) {
        if (auto halves = halveLines(lines.lines)) {
            return takeNotesOnHalves(lines, std::move(*halves), budget, tightened, true, loopedHalvings, run);
        }
    }
    recordSkipped(lines, error, run);
    return {};
}

std::vector<std::string> ChunkedSummariser::combineRounds(std::vector<std::string> notes, Run& run) const {
    const std::int64_t instructions =
        instructionTokens(SummaryPrompts::combineInstructions(run.input.language, true, guidance_), run);
    const std::int64_t budget = TokenBudget(run.info.contextSize, instructions).chunkBudget();
    if (notes.size() < 2) return notes;

    for (std::int64_t round = 1;; ++round) {
        const std::vector<std::vector<std::string>> groups = groupNotes(notes, budget, run);
        if (round >= maxCombineRounds && groups.size() != 1) {
            throw LanguageError::contextExceeded(budget, promptTokens(SummaryPrompts::combinePrompt(notes), run));
        }
        std::vector<std::string> merged;
        for (const std::vector<std::string>& group : groups) {
            merged = concatenated(std::move(merged), combineGroup(group, false, run));
        }
        if (groups.size() > 1 && merged.size() < notes.size() && merged.size() > 1) {
            notes = std::move(merged);
            continue;
        }
        return merged;
    }
}

std::vector<std::vector<std::string>> ChunkedSummariser::groupNotes(const std::vector<std::string>& notes,
                                                                    std::int64_t budget, Run& run) const {
    const std::int64_t prefix = promptTokens(SummaryPrompts::combinePrompt({}), run);
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> current;
    std::int64_t used = prefix;
    for (const std::string& note : notes) {
        const std::int64_t cost = saturatingAdd(promptTokens(note, run), 1);
        if (!current.empty() && saturatingAdd(used, cost) > budget) {
            groups.push_back(std::move(current));
            current.clear();
            used = prefix;
        }
        current.push_back(note);
        used = saturatingAdd(used, cost);
    }
    if (!current.empty()) groups.push_back(std::move(current));

    if (groups.size() == 1 && notes.size() >= 2 && promptTokens(SummaryPrompts::combinePrompt(notes), run) > budget) {
        const auto half = static_cast<std::ptrdiff_t>(notes.size() / 2);
        return {std::vector<std::string>(notes.begin(), notes.begin() + half),
                std::vector<std::string>(notes.begin() + half, notes.end())};
    }
    return groups;
}

std::vector<std::string> ChunkedSummariser::combineGroup(const std::vector<std::string>& notes, bool framed,
                                                         Run& run) const {
    if (notes.size() < 2) return notes;
    CallOutcome outcome = call(run, CallKind::combine, SummaryPrompts::combinePrompt(notes),
                               TokenBudget(run.info.contextSize, 0).reserve(), framed);
    if (auto* text = std::get_if<CallOutcome::Text>(&outcome.value)) {
        if (text->text.empty()) return notes;
        return {std::move(text->text)};
    }
    if (auto* looped = std::get_if<CallOutcome::Looped>(&outcome.value)) {
        if (contentWordCount(looped->kept) >= loopedKeepWords) return {std::move(looped->kept)};
        return combineHalves(notes, framed, run);
    }
    const DeclineReason reason = reasonOf(std::get<CallOutcome::Refused>(outcome.value).error);
    run.notCombinedBy[reason] = saturatingAdd(run.notCombinedBy[reason], 1);
    return combineHalves(notes, true, run);
}

std::vector<std::string> ChunkedSummariser::combineHalves(const std::vector<std::string>& notes, bool framed,
                                                          Run& run) const {
    const auto half = static_cast<std::ptrdiff_t>(notes.size() / 2);
    std::vector<std::string> first =
        combineGroup(std::vector<std::string>(notes.begin(), notes.begin() + half), framed, run);
    return concatenated(std::move(first),
                        combineGroup(std::vector<std::string>(notes.begin() + half, notes.end()), framed, run));
}

}  // namespace voxwell::core
