/*
 * Splits a text into words in one pass over its grapheme clusters, tracking the byte offset where
 * the current word began.
 */
#include "VoxwellCore/summaries/SplitWords.h"

#include "platform/Unicode.h"

namespace voxwell::core {

std::vector<std::string> splitWords(std::string_view text) {
    namespace platform = voxwell::platform;
    std::string scrubbed;
    if (!platform::isValidUTF8(text)) {
        scrubbed = platform::scrubUTF8(text);
        // The view now points into the local buffer, so the words must be copies.
        text = scrubbed;
    }
    std::vector<std::string> words;
    std::size_t wordStart = 0;
    std::size_t offset = 0;
    bool inWord = false;
    for (const std::string_view character : platform::graphemes(text)) {
        const bool white = platform::isWhiteSpace(platform::decodeScalar(character, 0).value);
        if (white && inWord) {
            words.emplace_back(text.substr(wordStart, offset - wordStart));
            inWord = false;
        } else if (!white && !inWord) {
            wordStart = offset;
            inWord = true;
        }
        offset += character.size();
    }
    // A word that reaches the end of the text has no whitespace after it to close it.
    if (inWord) words.emplace_back(text.substr(wordStart));
    return words;
}

}  // namespace voxwell::core
