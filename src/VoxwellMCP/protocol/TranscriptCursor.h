// Where a continued get_transcript page starts: written into a page as next_cursor and read back
// from the tool arguments. Everything the next page needs travels in it. A plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::mcp {

struct TranscriptCursor {
    /// Index, from 0, of the turn where the next page starts.
    std::int64_t turn = 0;
    /// Index of the first word of that turn still to show; 0 when the whole turn is.
    std::int64_t word = 0;
    /// How many turns the transcript had when the cursor was made.
    std::int64_t turnCount = 0;
    /// End of the requested range in milliseconds; absent when no end was asked.
    std::optional<std::int64_t> endMs;

    /// Fields are read back with at most 9 digits, so a usable cursor never holds more.
    static constexpr std::int64_t largestField = 999'999'999;

    /// "v1.t<turn>.w<word>.n<turnCount>", then ".e<endMs>" when there is an end.
    std::string format() const;
    /// The text exactly as it comes (no trimming, no case change); absent unless it is well formed.
    static std::optional<TranscriptCursor> parse(std::string_view text);
    /// One dot-separated piece: `letter`, then 1 to 9 ASCII digits.
    static std::optional<std::int64_t> parseField(std::string_view piece, char letter);

    friend bool operator==(const TranscriptCursor&, const TranscriptCursor&) = default;
};

}  // namespace voxwell::mcp
