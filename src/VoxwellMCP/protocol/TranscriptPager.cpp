/*
 * Builds one page of transcript text. page() settles the start position, the range and the budget,
 * a PageFiller packs turns into lines, and page() then joins summary, header, range line, turns
 * and closing line. Where the filler stopped becomes the next cursor, together with the turn count
 * and the range end. The range start isn't carried over, so a continued page filters by the end
 * alone.
 */
#include "VoxwellMCP/protocol/TranscriptPager.h"

#include "VoxwellCore/transcript/DisplayFormat.h"
#include "VoxwellMCP/protocol/RecordingListText.h"
#include "VoxwellMCP/protocol/SpeakerLabelText.h"
#include "VoxwellMCP/protocol/ToolError.h"
#include "VoxwellMCP/protocol/ToolText.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace voxwell::mcp::TranscriptPager {

namespace {

constexpr std::size_t titleCut = 200;
constexpr std::size_t headerTagLimit = 10;
constexpr double hourThreshold = 3600;
// Room for the "…and N more" line: its fixed text takes 12 units and its line break 1, which
// leaves 19 for the digits.
constexpr std::int64_t legendReserve = 32;
constexpr std::string_view autoNote = "Names marked (auto) were recognised automatically and can be wrong.";
constexpr std::string_view dash = "\u2013";

// Signed, because a budget can drop below zero and must not wrap around.
std::int64_t units(std::string_view text) { return static_cast<std::int64_t>(platform::utf16Length(text)); }

// Positions need hours once the recording, or any turn in it, reaches an hour; the scan stops at
// the first turn that does, so long recordings never walk their turns for it.
bool positionsNeedHours(const MCPTranscript& transcript) {
    if (transcript.summary.duration >= hourThreshold) return true;
    return std::any_of(transcript.document.turns.begin(), transcript.document.turns.end(),
                       [](const core::Turn& turn) { return turn.range.end >= hourThreshold; });
}

// Bounds in seconds; an absent one leaves that side open.
struct Range {
    std::optional<double> start;
    std::optional<double> end;
};

// A turn that overlaps the range is kept whole. For 60 to 120, a turn from 50 to 61 is in, while
// one from 50 to 60 or one starting at 120 is out.
bool inRange(const core::Turn& turn, const Range& range) {
    if (range.start && turn.range.end <= *range.start) return false;
    return !(range.end && turn.range.start >= *range.end);
}

// The same two tests that fill() makes one after the other. They must agree, or cut() could point
// a cursor at a turn that the next page skips.
bool keeps(const core::Turn& turn, const Range& range) { return inRange(turn, range) && !isBlank(turn.text()); }

std::string wordsText(const std::vector<core::TimedWord>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ' ';
        out += words[i].text;
    }
    return out;
}

// Limits the end to what a cursor field can hold, so that parse() can read it back: 12.3456 s
// becomes 12346, and 2,000,000 s becomes 999,999,999 ms. The negated comparison sends NaN to that
// limit as well, before the cast.
std::int64_t cursorEndMs(double end) {
    const double milliseconds = std::round(end * 1000.0);
    if (!(milliseconds < static_cast<double>(TranscriptCursor::largestField))) return TranscriptCursor::largestField;
    return milliseconds > 0 ? static_cast<std::int64_t>(milliseconds) : 0;
}

// The lines of one page and where the next one continues.
struct Fill {
    std::vector<std::string> lines;
    // Turn indexes from 0; these and the two positions mean something only when there are lines.
    std::size_t firstTurn = 0;
    std::size_t lastTurn = 0;
    double startPosition = 0;
    double endPosition = 0;
    // Where the next page starts; left at 0 when `finished` is set.
    std::size_t continueTurn = 0;
    std::size_t continueWord = 0;
    bool finished = false;
};

// Good for one fill(), which moves the result out and leaves used_ as it stands. It keeps
// references to the turns, speakers and range, so they must outlive it.
class PageFiller {
public:
    PageFiller(const std::vector<core::Turn>& turns, const SpeakerTable& speakers, const Range& range, bool hours,
               std::int64_t budget)
        : turns_(turns), speakers_(speakers), range_(range), hours_(hours), budget_(budget) {}

    Fill fill(std::size_t startTurn, std::size_t startWord) {
        std::size_t word = startWord;
        // The word offset belongs to the start turn, so the loop step sets it back to 0 for the
        // turns after it.
        for (std::size_t index = startTurn; index < turns_.size(); ++index, word = 0) {
            const core::Turn& turn = turns_[index];
            // A turn past the end is skipped and doesn't stop the loop, so a later turn in the
            // list that still overlaps the range is found.
            if (!inRange(turn, range_)) continue;
            // The turn's text decides whether it is kept and is most often its whole line: made once.
            const std::string text = turn.text();
            if (isBlank(text)) continue;
            Line line = word == 0 ? makeLine(turn, false, text, turn.range.start, turn.range.end) : wholeLine(turn, word);
            // The 1 is the line break: a line of 31,999 units exactly fills an empty page of
            // 32,000.
            if (used_ + line.units + 1 <= budget_) {
                add(index, std::move(line));
                continue;
            }
            // A turn that doesn't fit after other lines moves whole to the next page; splitting is
            // left for a turn that has the page to itself. `word` is 0 by now, since an earlier
            // turn has already been added.
            if (!fill_.lines.empty()) {
                fill_.continueTurn = index;
                fill_.continueWord = word;
                return std::move(fill_);
            }
            cut(index, word);
            return std::move(fill_);
        }
        fill_.finished = true;
        return std::move(fill_);
    }

private:
    struct Line {
        std::string text;
        std::int64_t units = 0;
        double start = 0;
        double end = 0;
    };

    // Folding the text to a single line keeps a line break inside a turn from looking like a new
    // transcript line. The length is measured on the finished line, so positions and speaker count
    // against the budget too.
    Line makeLine(const core::Turn& turn, bool continued, std::string_view text, double start, double end) const {
        Line line;
        line.text = "[" + offsetText(hours_, start) + std::string(dash) + offsetText(hours_, end) + "] " +
                    speakerPrefix(turn, continued, speakers_) + singleLine(text);
        line.units = units(line.text);
        line.start = start;
        line.end = end;
        return line;
    }

    // The turn from `word` on: the whole turn with its own range, or its remaining words.
    Line wholeLine(const core::Turn& turn, std::size_t word) const {
        if (word == 0) return makeLine(turn, false, turn.text(), turn.range.start, turn.range.end);
        // Needs `word` to be inside turn.words; page() checks that before the filler runs.
        return makeLine(turn, true, wordsText(turn.words, word, turn.words.size()), turn.words[word].range.start,
                        turn.words.back().range.end);
    }

    // The page's start position comes from its first line and its end from the latest one added.
    // The cost must be the one fill() tests, line break included.
    void add(std::size_t index, Line line) {
        if (fill_.lines.empty()) {
            fill_.firstTurn = index;
            fill_.startPosition = line.start;
        }
        fill_.lastTurn = index;
        fill_.endPosition = line.end;
        used_ += line.units + 1;
        fill_.lines.push_back(std::move(line.text));
    }

    // A turn too long for an empty page, cut by words; it is the page's only line. At least one
    // word is always taken, so every page moves on.
    void cut(std::size_t index, std::size_t word) {
        const core::Turn& turn = turns_[index];
        const std::vector<core::TimedWord>& words = turn.words;
        // The real positions are known only after the cut, so both are costed at the width of the
        // latest end: a line from 9:58 to 10:02 is counted as if it had 10:02 twice.
        const double lastEnd = std::max(turn.range.end, words.empty() ? 0.0 : words.back().range.end);
        const std::string widest = offsetText(hours_, lastEnd);
        std::int64_t cost = units("[" + widest + std::string(dash) + widest + "] ") +
                            units(speakerPrefix(turn, word > 0, speakers_)) + 1;
        std::size_t taken = word;
        for (; taken < words.size(); ++taken) {
            // From the second word on, one unit is added for the joining space. With 100 units
            // left and words of 60 and 50, the first is taken and the second would need 60 + 1 +
            // 50 = 111, so the line ends there. A first word longer than the budget still goes out
            // and exceeds it.
            const std::int64_t next = cost + units(singleLine(words[taken].text)) + (taken > word ? 1 : 0);
            if (next > budget_ && taken > word) break;
            cost = next;
        }
        // Also takes a turn without words: its text can't be divided, so it goes out whole even
        // over the budget. This keeps the other branch from indexing an empty word list.
        if (word == 0 && taken == words.size()) {
            add(index, wholeLine(turn, 0));
        } else {
            add(index, makeLine(turn, word > 0, wordsText(words, word, taken), words[word].range.start,
                                words[taken - 1].range.end));
        }
        if (taken < words.size()) {
            fill_.continueTurn = index;
            fill_.continueWord = taken;
            return;
        }
        // The turn is used up, so the cursor must name a turn that will give a line. Taking index
        // + 1 unchecked could lead to a page with nothing on it.
        for (std::size_t next = index + 1; next < turns_.size(); ++next) {
            if (keeps(turns_[next], range_)) {
                fill_.continueTurn = next;
                fill_.continueWord = 0;
                return;
            }
        }
        fill_.finished = true;
    }

    const std::vector<core::Turn>& turns_;
    const SpeakerTable& speakers_;
    const Range& range_;
    const bool hours_;
    // Can be negative after a very long summary; the first kept turn then goes to cut(), which
    // still puts out one word if the turn has words.
    const std::int64_t budget_;
    std::int64_t used_ = 0;
    Fill fill_;
};

std::int64_t linesCost(const std::vector<std::string>& lines) {
    std::int64_t total = 0;
    for (const std::string& line : lines) total += units(line) + 1;
    return total;
}

std::string noLinesText(const MCPRecordingSummary& summary, const Range& range) {
    // Tested before the range, because without a transcript no other range would help.
    if (summary.summaryOnly) {
        return singleLine(summary.sharedBy ? *summary.sharedBy : std::string("The sender")) +
               " shared the summary only, so there is no transcript.";
    }
    if (!range.start && !range.end) return "This recording has no transcript text.";
    return "No turns in the requested range.";
}

}  // namespace

// The table points into `speakers`, so the vector must outlive it and stay unchanged while it is
// used.
SpeakerTable speakerTable(const std::vector<MCPSpeaker>& speakers) {
    SpeakerTable table;
    for (const MCPSpeaker& speaker : speakers) table.emplace(speaker.key, &speaker);
    return table;
}

std::string page(const MCPTranscript& transcript, const TranscriptArguments& arguments, std::string_view timeZoneID) {
    const MCPRecordingSummary& summary = transcript.summary;
    const std::vector<core::Turn>& turns = transcript.document.turns;
    const SpeakerTable speakers = speakerTable(summary.speakers);
    const bool hours = positionsNeedHours(transcript);

    std::vector<std::string> summaryBlock;
    std::int64_t budget = pageBudget;
    Range range;
    std::size_t startTurn = 0;
    std::size_t startWord = 0;
    if (const auto& cursor = arguments.cursor) {
        // Compared before the positions, which could still be in bounds after a change and yet
        // point to other words.
        if (cursor->turnCount != static_cast<std::int64_t>(turns.size())) throw ToolError{std::string(changedError)};
        const bool turnOutside = cursor->turn < 0 || cursor->turn >= static_cast<std::int64_t>(turns.size());
        // Word 0 is let through without a bounds check, because a turn with no timed words can
        // still start a page. An outside turn is ruled out first, so turns[] isn't indexed with
        // it.
        const bool wordOutside =
            !turnOutside && cursor->word != 0 &&
            (cursor->word < 0 ||
             cursor->word >= static_cast<std::int64_t>(turns[static_cast<std::size_t>(cursor->turn)].words.size()));
        if (turnOutside || wordOutside) throw ToolError{std::string(TranscriptArguments::cursorError)};
        if (cursor->endMs) range.end = static_cast<double>(*cursor->endMs) / 1000.0;
        startTurn = static_cast<std::size_t>(cursor->turn);
        startWord = static_cast<std::size_t>(cursor->word);
    } else {
        range = {arguments.start, arguments.end};
        if (summary.generated) {
            summaryBlock = summaryLines(*summary.generated);
            // The extra 1 pays for the empty line after the summary: a summary costing 2,000 units
            // leaves 29,999 for turns. The header isn't charged here.
            budget -= linesCost(summaryBlock) + 1;
        }
    }

    Fill fill = PageFiller(turns, speakers, range, hours, budget).fill(startTurn, startWord);

    std::vector<std::string> lines = std::move(summaryBlock);
    if (!lines.empty()) lines.emplace_back();
    for (std::string& line : headerLines(summary, summary.speakers, timeZoneID)) lines.push_back(std::move(line));
    lines.emplace_back();
    if (fill.lines.empty()) {
        lines.push_back(noLinesText(summary, range));
    } else {
        // Shown turn numbers start at 1, cursor turns at 0: indexes 4 to 6 read "Turns 5–7".
        // Skipped turns count as well, so the numbers fit the total.
        std::string rangeLine = fill.firstTurn == fill.lastTurn
                                    ? "Turn " + std::to_string(fill.firstTurn + 1)
                                    : "Turns " + std::to_string(fill.firstTurn + 1) + std::string(dash) +
                                          std::to_string(fill.lastTurn + 1);
        rangeLine += " of " + std::to_string(turns.size()) + " (" + offsetText(hours, fill.startPosition) +
                     std::string(dash) + offsetText(hours, fill.endPosition) + " of " +
                     core::DisplayFormat::duration(summary.duration) + ").";
        lines.push_back(std::move(rangeLine));
        lines.emplace_back();
        for (std::string& line : fill.lines) lines.push_back(std::move(line));
    }
    lines.emplace_back();
    if (fill.finished) {
        // A range with just a start runs to the last turn, so it ends as the transcript does.
        lines.push_back(range.end ? "End of the requested range." : "End of transcript.");
    } else {
        const TranscriptCursor next{static_cast<std::int64_t>(fill.continueTurn),
                                    static_cast<std::int64_t>(fill.continueWord), static_cast<std::int64_t>(turns.size()),
                                    range.end ? std::optional<std::int64_t>(cursorEndMs(*range.end)) : std::nullopt};
        lines.push_back("next_cursor: " + next.format() +
                        " (call get_transcript with this cursor and the same recording_id for the next part)");
    }
    return joined(lines, "\n");
}

std::vector<std::string> headerLines(const MCPRecordingSummary& summary, const std::vector<MCPSpeaker>& speakers,
                                     std::string_view timeZoneID) {
    std::vector<std::string> lines;
    // The mark is added after the cut, so a long title can't push it off.
    lines.push_back(cutCharacters(singleLine(summary.title), titleCut) + (summary.titleIsAuto ? " (auto title)" : ""));
    lines.push_back("id: " + summary.id.text());
    lines.push_back("recorded: " + joined(recordingDetails(summary, timeZoneID, headerTagLimit), " \u00B7 "));
    if (speakers.empty()) {
        lines.push_back(summary.summaryOnly ? "speakers: not shared" : "speakers: none identified");
        return lines;
    }
    lines.push_back("speakers:");
    const bool anyAuto = std::any_of(speakers.begin(), speakers.end(), [](const MCPSpeaker& speaker) {
        return speaker.status == MCPNameStatus::autoLabelled;
    });
    // The note comes after the legend, so its cost is set aside before any speaker line is
    // accepted. It is shown even if the auto-labelled speakers end up among those not listed.
    std::int64_t used = linesCost(lines) + (anyAuto ? units(autoNote) + 1 : 0);
    const std::vector<MCPSpeaker> ordered = SpeakerLabelText::legendOrder(speakers);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const std::size_t remaining = ordered.size() - i;
        std::string line = SpeakerLabelText::legendLine(ordered[i]);
        const std::int64_t cost = units(line) + 1;
        // The reserve applies while other speakers follow. With 2,100 units used, a line costing
        // 60 fits as the last one (2,160 of 2,180) but not with more to come (2,192). `remaining`
        // includes the speaker that was just refused.
        if (used + cost + (remaining >= 2 ? legendReserve : 0) > legendBudget) {
            lines.push_back("- \u2026and " + std::to_string(remaining) + " more");
            break;
        }
        used += cost;
        lines.push_back(std::move(line));
    }
    if (anyAuto) lines.emplace_back(autoNote);
    return lines;
}

std::string speakerPrefix(const core::Turn& turn, bool continued, const SpeakerTable& speakers) {
    const auto& key = turn.effectiveSpeakerKey();
    // Without a key there is no name and no colon, and overlap isn't mentioned.
    if (!key) return continued ? "(continued) " : "";
    const auto found = speakers.find(*key);
    std::string out = found != speakers.end() ? SpeakerLabelText::turnLabel(*found->second) : "Unknown speaker";
    if (turn.hasOverlap) out += " (overlapping speech)";
    if (continued) out += " (continued)";
    return out + ": ";
}

}  // namespace voxwell::mcp::TranscriptPager
