// Word splitting of the summaries subsystem: a text's words are its maximal runs of characters
// (grapheme clusters) that are not whitespace. A pure function: any thread may call it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voxwell::core {

/// The words of `text` in order. A character is whitespace when its first scalar has the Unicode
/// White_Space property (line breaks included; CR LF is one character); runs of whitespace separate
/// words and give no empty word. Invalid UTF-8 reads, and is written in the words, as U+FFFD.
std::vector<std::string> splitWords(std::string_view text);

}  // namespace voxwell::core
