// Lays out the live text of a running recording (confirmed text, then volatile text) as
// paragraphs, counts and cuts its words, and paces words over time. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VoxwellCore/transcript/LiveParagraph.h"

namespace voxwell::core::LiveTextLayout {

inline constexpr std::size_t softBreakLength = 110;
inline constexpr std::size_t hardBreakLength = 280;
inline constexpr double maximumSecondsPerWord = 0.18;
inline constexpr double minimumSecondsPerWord = 0.02;

/// Paragraphs of about `softLimit` characters, closed at a sentence end once that long and in
/// any case at `hardLimit`.
std::vector<LiveParagraph> paragraphs(std::string_view confirmed, std::string_view volatileText,
                                      std::size_t softLimit = softBreakLength,
                                      std::size_t hardLimit = hardBreakLength);

std::size_t wordCount(std::string_view confirmed, std::string_view volatileText);

/// The first n words of confirmed followed by volatile, each part joined by single spaces; both
/// texts unchanged when they hold no more than n words.
std::pair<std::string, std::string> prefixWords(std::string_view confirmed, std::string_view volatileText,
                                                std::int64_t n);

/// seconds / words, kept within 0.02 ... 0.18 s; 0.18 s without words.
double secondsPerWord(std::int64_t words, double seconds);

/// True when the word ends a sentence (Latin, ideographic or full-width stops), closing quotes and
/// brackets after the stop allowed.
bool endsSentence(std::string_view word);

}  // namespace voxwell::core::LiveTextLayout
