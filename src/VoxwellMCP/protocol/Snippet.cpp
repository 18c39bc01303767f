#include "VoxwellMCP/protocol/Snippet.h"

#include "VoxwellMCP/protocol/SpeakerLabelText.h"
#include "VoxwellMCP/protocol/ToolText.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace voxwell::mcp::Snippet {

namespace {

bool isWhitespace(std::string_view character) {
    const auto scalar = platform::firstScalar(character);
    return scalar && platform::isWhiteSpace(*scalar);
}

bool isLineBreak(std::string_view character) {
    const auto scalar = platform::firstScalar(character);
    return scalar && ((*scalar >= 0x0A && *scalar <= 0x0D) || *scalar == 0x85 || *scalar == 0x2028 || *scalar == 0x2029);
}

/// The NFC form; ASCII text, the common case, is its own and is passed through without a copy.
std::string composed(std::string text) { return platform::isNFC(text) ? text : platform::nfc(text); }

/// A character folded for comparison: case-folded, then composed, so that equivalent spellings meet.
std::string comparable(std::string_view character) {
    if (character.size() == 1) return platform::caseFolded(character);
    return composed(platform::caseFolded(character));
}

struct Match {
    std::size_t begin = 0;  // in characters
    std::size_t end = 0;
};

// Case-folds character by character so that a match found in the folded text maps back to whole
// characters of the original. Folding, not lower-casing: a lone character has no context, and
// folding is context-free (a final sigma and a sigma fold alike).
Match findCaseInsensitive(const std::vector<std::string_view>& characters, std::string_view term) {
    const std::string needle = composed(platform::caseFolded(term));
    if (needle.empty()) return {};
    std::string folded;
    std::vector<std::size_t> starts;  // byte offset in `folded` of each character, and the end
    starts.reserve(characters.size() + 1);
    for (const std::string_view character : characters) {
        starts.push_back(folded.size());
        folded += comparable(character);
    }
    starts.push_back(folded.size());
    for (std::size_t at = folded.find(needle); at != std::string::npos; at = folded.find(needle, at + 1)) {
        const auto first = std::lower_bound(starts.begin(), starts.end(), at);
        if (first == starts.end() || *first != at) continue;
        const auto last = std::lower_bound(first, starts.end(), at + needle.size());
        return {static_cast<std::size_t>(first - starts.begin()), static_cast<std::size_t>(last - starts.begin())};
    }
    return {};
}

}  // namespace

std::optional<MCPSnippet> make(const core::TranscriptDocument& document, const std::vector<std::string>& terms,
                               const SpeakerTable& speakers) {
    if (terms.empty() || terms.front().empty()) return std::nullopt;
    const std::string& term = terms.front();
    const std::string needle = composed(term);
    for (const core::Turn& turn : document.turns) {
        const std::string text = singleLine(turn.text());
        if (composed(platform::lowercased(text)).find(needle) == std::string::npos) continue;
        return MCPSnippet{turn.range.start, speakerName(turn, speakers), window(text, term)};
    }
    return std::nullopt;
}

std::optional<std::string> speakerName(const core::Turn& turn, const SpeakerTable& speakers) {
    const auto& key = turn.effectiveSpeakerKey();
    if (!key) return std::nullopt;
    const auto found = speakers.find(*key);
    if (found == speakers.end()) return "Unknown speaker";
    return SpeakerLabelText::turnLabel(found->second);
}

std::string window(std::string_view text, std::string_view term) {
    const std::vector<std::string_view> characters = platform::graphemes(text);
    const std::size_t count = characters.size();
    if (count <= windowLength) return std::string(text);

    const auto [b, c] = findCaseInsensitive(characters, term);
    const std::size_t pad = (c - b >= windowLength ? 0 : windowLength - (c - b)) / 2;
    const std::size_t e = (b > pad ? b - pad : 0) + windowLength;
    std::size_t g = std::min(e, count);
    std::size_t h = g - windowLength;
    // Start after the first space before the match, end at the last space after it, so the window
    // holds whole words where the match leaves room.
    if (h > 0 && h < b) {
        for (std::size_t i = h; i < b; ++i) {
            if (isWhitespace(characters[i])) {
                h = i + 1;
                break;
            }
        }
    }
    if (e < count && c < g) {
        for (std::size_t i = g; i > c; --i) {
            if (isWhitespace(characters[i - 1])) {
                g = i - 1;
                break;
            }
        }
    }
    std::size_t first = h;
    std::size_t last = g;
    const auto trimmable = [&](std::size_t i) { return isWhitespace(characters[i]) && !isLineBreak(characters[i]); };
    while (first < last && trimmable(first)) ++first;
    while (last > first && trimmable(last - 1)) --last;

    std::string out;
    if (h > 0) out += ellipsis;
    for (std::size_t i = first; i < last; ++i) out += characters[i];
    if (g < count) out += ellipsis;
    return out;
}

}  // namespace voxwell::mcp::Snippet
