#include "VoxwellCore/transcript/Characters.h"

#include <vector>

#include "platform/Unicode.h"

namespace voxwell::core::Characters {

namespace {

template <typename Predicate>
bool firstScalarIs(std::string_view character, Predicate predicate) {
    const auto scalar = platform::firstScalar(character);
    return scalar && predicate(*scalar);
}

// The start of the last scalar that begins before `end`: UTF-8 continuation bytes are 10xxxxxx.
std::size_t lastScalarStart(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) {
        --start;
    }
    return start;
}

/// ",", ";" or ":", also as a canonically equivalent spelling (U+037E GREEK QUESTION MARK is ";").
bool isCommaOrColon(std::string_view c) {
    if (c.size() == 1) return c == "," || c == ";" || c == ":";
    if (static_cast<unsigned char>(c.front()) < 0x80) return false;  // a longer cluster led by ASCII
    const std::string composed = platform::nfc(c);
    return composed == "," || composed == ";" || composed == ":";
}

}  // namespace

bool isWhitespace(std::string_view c) { return firstScalarIs(c, platform::isWhiteSpace); }
bool isPunctuation(std::string_view c) { return firstScalarIs(c, platform::isPunctuation); }
bool isSymbol(std::string_view c) { return firstScalarIs(c, platform::isSymbol); }
bool isLetter(std::string_view c) { return firstScalarIs(c, platform::isLetter); }
bool isNumber(std::string_view c) { return firstScalarIs(c, platform::isNumber); }
bool isUppercase(std::string_view c) { return firstScalarIs(c, platform::isUppercase); }
bool isLowercase(std::string_view c) { return firstScalarIs(c, platform::isLowercase); }

void dropTrailingCommasAndColons(std::string& text) {
    // Cutting a text at a character boundary leaves every earlier boundary where it was, so one
    // segmentation serves the whole walk (segmenting again after each cut is quadratic).
    std::size_t end = text.size();
    {
        const std::vector<std::string_view> characters = platform::graphemes(text);
        for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
            if (!isCommaOrColon(*it)) break;
            end -= it->size();
        }
    }
    text.resize(end);
}

std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto scalar = platform::decodeScalar(text, begin);
        if (!platform::isWhiteSpace(scalar.value)) break;
        begin += scalar.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = lastScalarStart(text, end);
        const auto scalar = platform::decodeScalar(text, start);
        // An ill-formed tail decodes as U+FFFD, which is not whitespace, so trimming stops there.
        if (start + scalar.length != end || !platform::isWhiteSpace(scalar.value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace voxwell::core::Characters
