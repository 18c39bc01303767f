// Removes spoken fillers ("um", "uh", ...) from transcript text while keeping sentences readable:
// a stop after a filler moves to the word before it, and a new sentence gets its capital letter.
// Pure functions over a constant set (built once, thread-safely): any thread may call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace voxwell::core::FillerWordFilter {

/// "um", "uh", "erm", "er", "ah", "hmm", "mm".
const std::unordered_set<std::string>& fillers();

/// Every "\n"-separated line cleaned; empty lines are kept.
std::string clean(std::string_view text);
/// One line cleaned; its words joined by single spaces.
std::string cleanLine(std::string_view line);

/// True for a filler with any punctuation, symbols or whitespace around it ("Um,", "(uh)").
bool isFiller(std::string_view word);
/// The run of ".", "?", "!" and "…" that ends the word, when it ends in one.
std::optional<std::string> trailingStops(std::string_view word);
/// The word with its first letter upper-cased, unless that letter is not lower case or a later
/// character is upper case ("mRNA" stays).
std::string capitalizedFirstLetter(std::string_view word);

}  // namespace voxwell::core::FillerWordFilter
