// Turns a model's plain-text answer in the labelled form (TITLE, OVERVIEW, POINTS, DECISIONS,
// ACTIONS) into a summary draft, tolerating the loose ways models follow that form. Pure functions
// without state: any thread may call them. Invalid UTF-8 reads as U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/summaries/SummaryDraftValue.h"
#include "VoxwellCore/summaries/ActionGrouping.h"

namespace voxwell::core::SummaryTextParser {

enum class Section { title, overview, points, decisions, actions };

/// A label line: the section it opens and the text written after its colon.
struct Label {
    Section section;
    std::string rest;

    friend bool operator==(const Label&, const Label&) = default;
};

/// The draft of a labelled answer; nothing when the answer holds no label or the draft would be
/// empty. `speakers` are the conversation's speaker names as written, each once.
std::optional<SummaryDraftValue> parseAnswer(std::string_view text, const std::vector<std::string>& speakers);

/// The text only says that there is nothing ("None.", "No key decisions were made.").
bool isNothing(std::string_view text);

// The parser's steps.

/// The lines between line breaks (CR LF is one break); empty lines are kept.
std::vector<std::string> splitLines(std::string_view text);
/// `line`, trimmed of spaces and tabs, as a label; nothing when it is none.
std::optional<Label> label(std::string_view line);
/// What follows a bullet ("- ", "• ", ...) or an item number ("1. ", "12) "); nothing when the
/// text is no item.
std::optional<std::string> bulletContent(std::string_view text);
/// The text without "*", "_", "#" and whitespace at either end.
std::string stripMarkup(std::string_view text);
/// The leading run of spaces and tabs, a tab counting 4.
std::size_t indentWidth(std::string_view line);
/// The text without "**", trimmed of spaces and tabs and of trailing colons.
std::string cleanEntry(std::string_view text);
/// The runs of letters and apostrophes.
std::vector<std::string> letterWords(std::string_view text);
/// The entries of a list, bulleted or not, without those that say nothing.
std::vector<std::string> listItems(const std::vector<std::string>& lines);
/// Key points with their details, from bullets and their indentation or from heading lines.
std::vector<KeyPointGroup> parsePoints(const std::vector<std::string>& lines);
/// Action items, grouped under headings when the list has any.
std::vector<ActionItemGroup> parseActions(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& speakers);
/// The action item of "owner: task", with an owner only when it names one of the speakers.
ActionItem resolveOwner(std::string_view text, const std::vector<std::string>& speakers);

}  // namespace voxwell::core::SummaryTextParser
