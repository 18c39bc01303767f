// Reduces a model's answer to a request for a title (labelled, quoted, bold, a bullet, over two
// lines, with a full stop) to the bare title text. Pure functions without state: any thread.
// Invalid UTF-8 reads as U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core::TitleCleaner {

/// The bare title; nothing when no text is left. The title is not shortened.
std::optional<std::string> cleanTitle(std::string_view text);

// The cleaner's steps.

/// The text without "*", "_", "#" and whitespace at either end.
std::string stripMarkup(std::string_view text);
/// The line only says "Title" (with markup and a trailing ":", "-", "–" or "—").
bool isTitleLabel(std::string_view line);
/// The text without a leading "Title:" (any letter case, any label separator); unchanged when it
/// does not start with one. Capitals of the rest are kept.
std::string removeTitleLabel(std::string_view text);

}  // namespace voxwell::core::TitleCleaner
