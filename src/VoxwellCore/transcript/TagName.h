// Tag names that may begin with an emoji ("💼 Work"): emoji detection, splitting and composing,
// keyword and fallback emoji for a name or tag id, and the picker's emoji groups.
// Pure functions over constant tables (the keyword index is built once, thread-safely): any thread.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/Uuid.h"

namespace voxwell::core::TagName {

struct SuggestionGroup {
    std::string title;
    std::vector<std::string> emoji;

    /// The texts compare as canonically equivalent.
    friend bool operator==(const SuggestionGroup& a, const SuggestionGroup& b) {
        return sameText(a.title, b.title) && std::ranges::equal(a.emoji, b.emoji, sameText);
    }
};

struct KeywordRow {
    std::string_view emoji;
    std::vector<std::string_view> keywords;
};

/// A tag name taken apart: its leading emoji, if any, and the rest, trimmed.
struct Split {
    std::optional<std::string> emoji;
    std::string rest;

    /// The texts compare as canonically equivalent.
    friend bool operator==(const Split& a, const Split& b) {
        return sameOptionalText(a.emoji, b.emoji) && sameText(a.rest, b.rest);
    }
};

/// True when the user-perceived character `character` is shown as an emoji.
bool isEmoji(std::string_view character);

Split splitLeadingEmoji(std::string_view name);
/// The trimmed text when it is exactly one emoji character.
std::optional<std::string> singleEmoji(std::string_view text);
/// The name with `emoji` in front, replacing the name's own leading emoji; an `emoji` that is not
/// exactly one emoji is ignored.
std::string compose(const std::optional<std::string>& emoji, std::string_view name);

/// The lower-cased name cut at every character that is neither a letter nor a number.
std::vector<std::string> words(std::string_view name);
std::optional<std::string> suggestedEmoji(std::string_view name);
/// A keyword emoji, or a fallback emoji chosen by a hash of the name: never empty, stable everywhere.
std::string nameEmoji(std::string_view name);
std::string idEmoji(const platform::Uuid& id);
std::string emojiForTag(std::string_view name, const platform::Uuid& id);

const std::vector<KeywordRow>& keywordEmoji();
const std::unordered_map<std::string, std::string>& keywordIndex();
const std::vector<std::string>& fallbackEmoji();
const std::vector<SuggestionGroup>& suggestionGroups();

}  // namespace voxwell::core::TagName
