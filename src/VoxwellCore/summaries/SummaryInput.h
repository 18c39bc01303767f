// What the summariser reads: a transcript reduced to lines of speaker and text (fillers removed,
// whitespace collapsed) and its language. It renders the text that prompts and token counts are
// made from, counts words, and gives a fingerprint that identifies the input. A plain value, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace voxwell::core {

struct SummaryInput {
    static constexpr int inputVersion = 1;

    struct Line {
        std::string speaker;
        std::string text;

        /// "speaker: text", in NFC.
        std::string rendered() const;
        /// Texts compare by canonical equivalence.
        friend bool operator==(const Line& a, const Line& b);
    };

    /// One turn as the host gives it.
    struct Pair {
        std::string speaker;
        std::string text;
    };

    std::vector<Line> lines;
    std::optional<std::string> language;

    /// The lines of the host's turns: each text split at lone line feeds (CR LF does not split),
    /// every piece cleaned of fillers, the pieces joined and the whole collapsed at whitespace; a
    /// turn left empty gives no line. Speakers are kept as given. Invalid UTF-8 becomes U+FFFD.
    static SummaryInput fromPairs(const std::vector<Pair>& pairs, std::optional<std::string> language);

    /// The rendered lines joined with "\n" (none after the last).
    std::string renderLines() const { return render(lines); }
    static std::string render(std::span<const Line> lines);
    /// The whitespace-separated pieces of the texts that hold a letter or a number.
    std::int64_t wordCount() const;
    /// "h1:" and the first 32 lower-case hex digits of SHA-256 of "v1\n", the language, "\n" and
    /// the rendered lines.
    std::string fingerprint() const;

    friend bool operator==(const SummaryInput& a, const SummaryInput& b);
};

}  // namespace voxwell::core
