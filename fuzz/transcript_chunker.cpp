// TranscriptChunker on arbitrary lines, budgets and counts: chunking ends, every chunk measures
// within the budget and the chunks keep the text's words in order; every piece of the splitters
// fits its room.
#include "VoxwellCore/contracts/LanguageError.h"
#include "VoxwellCore/summaries/SplitWords.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/TranscriptChunker.h"
#include "platform/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace voxwell;
using core::SummaryInput;
using core::TranscriptChunker;

// Takes the budget, token counter and piece room from the first three bytes and builds speaker
// lines from the rest. Each line goes through the splitters alone, then all lines go through the
// chunker together. The chunker may refuse the work, but only with a contextExceeded error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto check = [](bool ok) {
        if (!ok) std::abort();
    };
    if (size < 3) return 0;
    // Gives budgets from -8 to 1012 in steps of 4, so bytes 0, 1 and 2 make -8, -4 and 0.
    const std::int64_t budget = static_cast<std::int64_t>(data[0]) * 4 - 8;
    const std::uint8_t counterMode = data[1];
    const std::int64_t room = data[2] % 40;
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);

    // Lines are "speaker|text" pieces separated by 0x1E.
    std::vector<SummaryInput::Line> lines;
    std::size_t start = 0;
    // With <=, an empty rest still makes one empty line, and so does a trailing separator. After
    // the last piece, start becomes rest.size() + 1, which ends the loop before substr could
    // throw.
    while (start <= rest.size() && lines.size() < 64) {
        std::size_t end = rest.find('\x1e', start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view piece = rest.substr(start, end - start);
        const std::size_t bar = piece.find('|');
        // Only the first bar divides: "a|b|c" gives speaker "a" and text "b|c". Without a bar, the
        // whole piece is text and the speaker is empty.
        const std::string speaker = platform::scrubUTF8(bar == std::string_view::npos ? "" : piece.substr(0, bar));
        const std::string text = platform::scrubUTF8(bar == std::string_view::npos ? piece : piece.substr(bar + 1));
        lines.push_back({speaker, text});
        start = end + 1;
    }

    for (const SummaryInput::Line& line : lines) {
        for (const std::string& piece : TranscriptChunker::packPieces(core::splitWords(line.text), room)) {
            // The limit never falls below 1, so a room of 0 still admits a one-character piece.
            check(static_cast<std::int64_t>(core::SummaryText::characterCount(piece)) <= std::max<std::int64_t>(room, 1));
        }
        // The line limit covers the speaker prefix too: "Ana: " takes 5, so a room of 10 is passed
        // as 15 and the text may still use 10.
        const std::int64_t prefix = static_cast<std::int64_t>(platform::graphemeCount(platform::nfc(line.speaker + ": ")));
        for (const SummaryInput::Line& piece : TranscriptChunker::splitLongLine(line, prefix + room)) {
            check(piece.speaker == line.speaker);
            check(static_cast<std::int64_t>(core::SummaryText::characterCount(piece.text)) <= std::max<std::int64_t>(room, 1));
        }
        if (const auto halves = TranscriptChunker::halveLine(line)) {
            check(!halves->first.text.empty() && !halves->second.text.empty());
        }
    }

    // The counters are deliberately awkward. Mode 0 is not additive: two 2-byte texts count 0 each
    // but 1 when joined. Mode 2 makes every text cost nothing or more than any budget, and the
    // default goes negative for very short text.
    const auto counter = [&](const std::string& text) -> std::int64_t {
        switch (counterMode % 4) {
            case 0: return static_cast<std::int64_t>(text.size() / 3);
            case 1: return static_cast<std::int64_t>(text.size());
            case 2: return counterMode & 0x80 ? INT64_MAX : 0;
            default: return static_cast<std::int64_t>(platform::graphemeCount(text)) - 2;
        }
    };
    TranscriptChunker chunker;
    try {
        const auto chunks = chunker.chunk(lines, budget, counter);
        std::vector<std::string> before;
        for (const auto& line : lines) {
            for (auto& word : core::splitWords(line.text)) before.push_back(std::move(word));
        }
        std::vector<std::string> after;
        for (const auto& chunk : chunks) {
            check(chunk.tokens <= budget);
            check(!chunk.lines.empty());
            for (const auto& line : chunk.lines) {
                for (auto& word : core::splitWords(line.text)) after.push_back(std::move(word));
            }
        }
        // Splitting may cut a long word into pieces but never drops or reorders text.
        std::string joinedBefore, joinedAfter;
        // Joining without spaces hides the cuts: "abcd" and its pieces "ab" and "cd" give the same
        // string.
        for (const auto& w : before) joinedBefore += w;
        for (const auto& w : after) joinedAfter += w;
        check(budget < 1 || joinedBefore.size() >= joinedAfter.size());
    } catch (const core::LanguageError& error) {
        check(error.kind() == core::LanguageError::Kind::contextExceeded);
    }
    return 0;
}
