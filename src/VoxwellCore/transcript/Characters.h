// Classes of user-perceived characters (grapheme clusters) for the text rules of the transcript
// formats: a character is classed by its first scalar, the way text views class characters.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace voxwell::core::Characters {

bool isWhitespace(std::string_view character);
bool isPunctuation(std::string_view character);
bool isSymbol(std::string_view character);
bool isLetter(std::string_view character);
bool isNumber(std::string_view character);
bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);

/// Removes whole characters from the end of the text while the last one is "," ";" or ":".
void dropTrailingCommasAndColons(std::string& text);

/// The text without White_Space scalars (spaces, tabs, line breaks ...) at either end.
std::string_view trimmed(std::string_view text);

}  // namespace voxwell::core::Characters
