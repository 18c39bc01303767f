/*
 * Turns the host's turns into cleaned lines and derives the rendered text, the word count and the
 * fingerprint from them. fromPairs repairs the encoding and skips turns that clean down to
 * nothing, so an input built through it has no blank texts. The fingerprint hashes the same
 * rendering that render produces, so a change to the cleaning or to the line format also changes
 * fingerprints.
 */
#include "VoxwellCore/summaries/SummaryInput.h"

#include <algorithm>

#include "VoxwellCore/summaries/SplitWords.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/transcript/FillerWordFilter.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/Bytes.h"
#include "platform/Crypto.h"
#include "platform/Unicode.h"

namespace voxwell::core {

namespace {

std::string cleanedText(std::string_view text) {
    // A line feed right after a carriage return belongs to the CR LF character and splits nothing.
    std::string joined;
    joined.reserve(text.size());
    std::size_t pieceStart = 0;
    // Runs one step past the end so that the last piece is flushed by the same code. "a\nb" is cut
    // at i = 1 and i = 3, while "a\r\nb" stays one piece.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (text[i] != '\n' || (i > 0 && text[i - 1] == '\r'))) continue;
        // Only the first piece starts at 0, so this puts the line feed between pieces and never in
        // front.
        if (pieceStart > 0) joined += '\n';
        joined += FillerWordFilter::cleanLine(text.substr(pieceStart, i - pieceStart));
        pieceStart = i + 1;
    }
    return SummaryText::collapsedWhitespace(joined);
}

}  // namespace

std::string SummaryInput::Line::rendered() const { return platform::nfc(speaker + ": " + text); }

bool operator==(const SummaryInput::Line& a, const SummaryInput::Line& b) {
    return sameText(a.speaker, b.speaker) && sameText(a.text, b.text);
}

bool operator==(const SummaryInput& a, const SummaryInput& b) {
    return a.lines == b.lines && sameOptionalText(a.language, b.language);
}

SummaryInput SummaryInput::fromPairs(const std::vector<Pair>& pairs, std::optional<std::string> language) {
    SummaryInput input;
    if (language && !platform::isValidUTF8(*language)) language = platform::scrubUTF8(*language);
    input.language = std::move(language);
    for (const Pair& pair : pairs) {
        std::string storage;
        std::string text = cleanedText(SummaryText::valid(pair.text, storage));
        if (text.empty()) continue;
        input.lines.push_back({platform::scrubUTF8(pair.speaker), std::move(text)});
    }
    return input;
}

std::string SummaryInput::render(std::span<const Line> lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i].rendered();
    }
    return out;
}

std::int64_t SummaryInput::wordCount() const {
    std::int64_t count = 0;
    for (const Line& line : lines) {
        for (const std::string& word : splitWords(line.text)) {
            const auto characters = SummaryText::characters(word);
            // A piece counts once however many letters it holds, and a lone dash does not count:
            // "well - 20%" is 2 words.
            if (std::any_of(characters.begin(), characters.end(), SummaryText::isLetterOrNumber)) ++count;
        }
    }
    return count;
}

std::string SummaryInput::fingerprint() const {
    std::string storage;
    // The line feeds keep version, language and lines apart. A missing language hashes like an
    // empty one, and raising inputVersion gives unchanged transcripts new fingerprints.
    const std::string hashed = "v" + std::to_string(inputVersion) + "\n" +
                               std::string(language ? SummaryText::valid(*language, storage) : "") + "\n" +
                               renderLines();
    const platform::SHA256Digest digest = platform::sha256(platform::asBytes(hashed));
    return "h1:" + platform::lowerHex(platform::ByteView(digest).first(16));
}

}  // namespace voxwell::core
