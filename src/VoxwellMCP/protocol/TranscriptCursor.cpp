/*
 * Writes a page position as dot-separated text and reads it back. parse() splits the text, checks
 * the piece count and the version, then gives each other piece to parseField() with the letter its
 * place calls for. format() checks no ranges, so a negative or ten-digit field makes text that
 * parse() refuses.
 */
#include "VoxwellMCP/protocol/TranscriptCursor.h"

#include <vector>

namespace voxwell::mcp {

std::string TranscriptCursor::format() const {
    std::string out = "v1.t" + std::to_string(turn) + ".w" + std::to_string(word) + ".n" + std::to_string(turnCount);
    if (endMs) out += ".e" + std::to_string(*endMs);
    return out;
}

std::optional<TranscriptCursor> TranscriptCursor::parse(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
        // Ends the split early on text full of dots; six pieces are already too many.
        if (pieces.size() > 5) return std::nullopt;
    }
    if ((pieces.size() != 4 && pieces.size() != 5) || pieces[0] != "v1") return std::nullopt;
    const auto turn = parseField(pieces[1], 't');
    const auto word = parseField(pieces[2], 'w');
    const auto turnCount = parseField(pieces[3], 'n');
    if (!turn || !word || !turnCount) return std::nullopt;
    // "v1.t12.w0.n80" arrives here as turn 12, word 0 and 80 turns, with no end.
    TranscriptCursor cursor{*turn, *word, *turnCount, std::nullopt};
    if (pieces.size() == 5) {
        cursor.endMs = parseField(pieces[4], 'e');
        if (!cursor.endMs) return std::nullopt;
    }
    return cursor;
}

std::optional<std::int64_t> TranscriptCursor::parseField(std::string_view piece, char letter) {
    // Checking bytes is checking characters here: an ASCII digit never combines with the next one,
    // and a non-ASCII digit or combining mark is never a byte in '0'...'9'.
    if (piece.empty() || piece.front() != letter) return std::nullopt;
    const std::string_view digits = piece.substr(1);
    // Nine digits keep the value below 1,000,000,000, so the sum can't overflow. Leading zeros
    // pass: "t007" reads as 7.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace voxwell::mcp
