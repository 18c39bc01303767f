/*
 * Reads a labelled plain-text answer in two stages. parseAnswer first sorts the lines into one
 * bucket per section, switching buckets at each label line, and then hands each bucket to the
 * reader for its shape: listItems for flat lists, parsePoints for points with details,
 * parseActions for tasks with owners. parseActions builds on the other two readers, so a change in
 * how they group lines changes action items as well. The public functions repair their input
 * through ValidText, while the helpers ending in OfValid expect text that is already valid.
 */
#include "VoxwellCore/summaries/SummaryTextParser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/TitleCleaner.h"
#include "platform/Unicode.h"

namespace voxwell::core::SummaryTextParser {
namespace {

namespace platform = voxwell::platform;
using Characters = std::vector<std::string_view>;

// Every text that enters is made valid UTF-8 first, so that the views cut from it are, too.
class ValidText {
public:
    // The view points either into the caller's text or into `storage_`, so it must not outlive
    // this object or that text.
    explicit ValidText(std::string_view text) : view_(SummaryText::valid(text, storage_)) {}
    std::string_view view() const { return view_; }

private:
    // Must stay declared before `view_`: members are initialized in declaration order, and the
    // initializer of `view_` may write into this string.
    std::string storage_;
    std::string_view view_;
};

// Owner names compare folded, with whitespace collapsed.
std::string ownerKey(std::string_view text) { return SummaryText::collapsedWhitespace(SummaryText::folded(text)); }

// Lets callers write the set in braces. The span refers to the list's own array, which lives until
// the call returns.
bool isAnyOf(std::string_view character, std::initializer_list<std::string_view> set) {
    return SummaryText::isAnyOf(character, std::span<const std::string_view>(set.begin(), set.size()));
}

bool isMarkup(std::string_view character) { return isAnyOf(character, {"*", "_", "#"}); }

bool isBullet(std::string_view character) {
    return isAnyOf(character, {"-", "\u2022", "*", "\u2013", "\u2014", "\u00B7", "\u25E6", "\u25AA"});
}

// The size test also turns away a digit that carries a combining mark, since that cluster is
// longer than one byte.
bool isASCIIDigit(std::string_view character) {
    return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

bool isNothingEdge(std::string_view character) {
    return SummaryText::isSpaceOrTab(character) ||
           isAnyOf(character, {".", "!", ";", ":", "-", "\u2013", "\u2014"});
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Matched against the whole text, lowercased and with its edges trimmed, so entries must be
// lowercase and carry no punctuation at their ends.
constexpr std::array<std::string_view, 11> nothingPhrases = {
    "none", "n/a", "na", "nil", "nothing", "no",
    "none noted", "none mentioned", "none recorded", "none identified", "not applicable",
};
// Words that may stand between "no" and the noun, in any number, as in "no further specific
// actions".
constexpr std::array<std::string_view, 11> qualifierWords = {
    "key", "main", "major", "further", "specific", "clear", "formal", "firm", "other", "new", "concrete",
};
// One or two of these must follow "no" and its qualifiers; two allow for "no action items".
constexpr std::array<std::string_view, 10> entryNouns = {
    "decision", "decisions", "action", "actions", "point", "points", "item", "items", "step", "steps",
};
// Whatever follows the noun must come entirely from this list. "No decisions were made yet" says
// nothing, while "no decisions without Anna" is kept as an entry.
constexpr std::array<std::string_view, 34> trailingWords = {
    "was", "were", "have", "has", "had", "been",
    "made", "agreed", "reached", "noted", "recorded", "identified", "mentioned", "discussed",
    "taken", "assigned", "raised", "given", "set", "specified",
    "upon", "on", "in", "at", "during",
    "this", "the", "conversation", "meeting", "call", "discussion",
    "yet", "so", "far",
};
// Prefixes that stand for no owner: they are cut from the task instead of being kept as part of
// it. They are compared with a folded key, so they are written in lowercase.
constexpr std::array<std::string_view, 10> placeholderOwners = {
    "name", "none", "nobody", "no one", "unassigned", "n/a", "someone", "anyone", "unknown", "tbd",
};

// `key` is compared with text that label() has lowercased and collapsed, so it must be lowercase
// with single spaces.
struct LabelRow {
    std::string_view key;
    Section section;
};
// The size must match the number of rows. A larger one would add rows with an empty key, and a
// line such as ":" would then match as a title.
constexpr std::array<LabelRow, 12> labelTable = {{
    {"title", Section::title},
    {"overview", Section::overview},
    {"summary", Section::overview},
    {"points", Section::points},
    {"key points", Section::points},
    {"main points", Section::points},
    {"keypoints", Section::points},
    {"decisions", Section::decisions},
    {"key decisions", Section::decisions},
    {"actions", Section::actions},
    {"action items", Section::actions},
    {"next steps", Section::actions},
}};

// Byte offset of a character (a view into `text`) within `text`.
std::size_t offsetOf(std::string_view text, std::string_view character) {
    // Valid only for a view cut from this same `text`; the difference of pointers into separate
    // buffers means nothing.
    return static_cast<std::size_t>(character.data() - text.data());
}

// The text after its first `count` characters (`characters` are its graphemes).
std::string_view after(std::string_view text, const Characters& characters, std::size_t count) {
    // A count at or past the end gives an empty view, as for the text after a colon that closes
    // the line.
    return count < characters.size() ? text.substr(offsetOf(text, characters[count])) : std::string_view{};
}

// The first ":" of the text, as a character.
std::optional<std::size_t> firstColon(const Characters& characters) {
    const auto found = std::find(characters.begin(), characters.end(), std::string_view(":"));
    if (found == characters.end()) return std::nullopt;
    return static_cast<std::size_t>(found - characters.begin());
}

// Finds the mark, either a bullet or the "." or ")" after a number, and returns what follows the
// whitespace behind it. "12) Call Bob" has two digits, so the mark is character 2 and the content
// is "Call Bob". "3.5 percent" is no item, because "5" follows the mark, and neither is
// "**Bold**", whose first star is followed by another.
std::optional<std::string> bulletContentOfValid(std::string_view text) {
    const Characters characters = SummaryText::characters(text);
    const std::size_t count = characters.size();
    std::size_t i = 0;
    while (i < count && SummaryText::isWhitespace(characters[i])) ++i;
    if (i == count) return std::nullopt;
    std::size_t mark;  // the character that must be followed by whitespace
    if (isBullet(characters[i])) {
        mark = i;
    } else {
        std::size_t digits = 0;
        while (i + digits < count && isASCIIDigit(characters[i + digits])) ++digits;
        // One to three digits make an item number, so a line opening with "2024." stays plain
        // text. The last test guards the index read on the next line.
        if (digits < 1 || digits > 3 || i + digits >= count) return std::nullopt;
        if (characters[i + digits] != "." && characters[i + digits] != ")") return std::nullopt;
        mark = i + digits;
    }
    if (mark + 1 >= count || !SummaryText::isWhitespace(characters[mark + 1])) return std::nullopt;
    std::size_t start = mark + 1;
    while (start < count && SummaryText::isWhitespace(characters[start])) ++start;
    // An item with only whitespace after its mark gives an empty string, which still counts as an
    // item, unlike nullopt.
    return std::string(after(text, characters, start));
}

// Only the ends are stripped: "_key_points_" gives "key_points".
std::string stripMarkupOfValid(std::string_view text) {
    return std::string(SummaryText::trimmedWhere(
        text, [](std::string_view character) { return isMarkup(character) || SummaryText::isWhitespace(character); }));
}

std::string cleanEntryOfValid(std::string_view text) {
    // "**" by characters: a star that a combining mark joins is no markup.
    const Characters characters = SummaryText::characters(text);
    // The pairs are removed before trimming because that can expose spaces: "** Plan **" becomes "
    // Plan " and then "Plan".
    std::string entry;
    entry.reserve(text.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // Stars go in pairs from the left and a single one stays, so "***a***" gives "*a*".
        if (characters[i] == "*" && i + 1 < characters.size() && characters[i + 1] == "*") {
            ++i;
            continue;
        }
        entry += characters[i];
    }
    // Trimming, then taking off a trailing ":" and trimming again until none is left, takes off
    // the whole trailing run of colons, spaces and tabs: one walk from each end.
    return std::string(SummaryText::trimmedTrailingWhere(
        SummaryText::trimmedSpacesAndTabs(entry),
        [](std::string_view character) { return character == ":" || SummaryText::isSpaceOrTab(character); }));
}

// Tries the whole text against fixed phrases, then against the pattern "no", qualifiers, one or
// two nouns, trailing words. For "No key decisions were made." `k` stops at 2 and `m` at 3, and
// "were" and "made" are both trailing words, so the result is true. "No budget for travel" fails
// because no noun follows "no".
bool isNothingOfValid(std::string_view text) {
    const std::string lower = platform::lowercased(stripMarkupOfValid(text));
    const std::string_view s = SummaryText::trimmedWhere(lower, isNothingEdge);
    // Text made only of markup and edge punctuation, such as "--", ends up empty here and counts
    // as nothing.
    if (s.empty() || contains(nothingPhrases, s)) return true;
    const std::vector<std::string> words = letterWords(s);
    if (words.empty() || words.front() != "no") return false;
    std::size_t k = 1;
    while (k < words.size() && contains(qualifierWords, words[k])) ++k;
    // "next" is skipped only when "step" or "steps" follows, so it cannot act as a qualifier
    // elsewhere.
    if (k + 1 < words.size() && words[k] == "next" && (words[k + 1] == "step" || words[k + 1] == "steps")) ++k;
    std::size_t m = k;
    while (m < words.size() && contains(entryNouns, words[m])) ++m;
    if (m == k || m - k > 2) return false;
    // With no words left this is true, so "no decisions" alone is enough.
    return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(m), words.end(),
                       [](const std::string& word) { return contains(trailingWords, word); });
}

// The speakers of a conversation with their folded names, folded once for all the items of a list.
class Speakers {
public:
    // Keys are built from the repaired names, so that both sides of the later comparison have gone
    // through the same steps.
    explicit Speakers(const std::vector<std::string>& speakers) {
        names_.reserve(speakers.size());
        keys_.reserve(speakers.size());
        for (const std::string& speaker : speakers) {
            std::string storage;
            names_.emplace_back(SummaryText::valid(speaker, storage));
            keys_.push_back(ownerKey(names_.back()));
        }
    }

    // The action item of "owner: task", with an owner only when it names one of the speakers.
    ActionItem owner(std::string_view text) const {
        const ValidText valid(text);
        const std::string_view x = valid.view();
        const Characters characters = SummaryText::characters(x);
        const std::optional<std::size_t> colon = firstColon(characters);
        // With a speaker "Anna", "**Anna**: send report" gives the task "send report" and the
        // owner "Anna". "TBD: book room" gives "book room" without an owner. "Note: bring slides"
        // names no speaker and stays whole.
        if (!colon) return ActionItem{std::string(x), std::nullopt};
        std::string task = stripMarkupOfValid(after(x, characters, *colon + 1));
        // "Anna:" has no task, so the text is kept as it is rather than turned into an empty item.
        if (task.empty()) return ActionItem{std::string(x), std::nullopt};
        const std::string key = ownerKey(stripMarkupOfValid(x.substr(0, offsetOf(x, characters[*colon]))));
        // A speaker name that folds to nothing has an empty key too; without this test, ": call
        // Bob" would be given to that speaker.
        if (!key.empty()) {
            const auto found = std::find(keys_.begin(), keys_.end(), key);
            if (found != keys_.end()) {
                // Returns the name as the speaker list spells it, not as the answer does. When two
                // speakers share a key, the first one wins.
                return ActionItem{std::move(task), names_[static_cast<std::size_t>(found - keys_.begin())]};
            }
        }
        // Checked after the speakers, so that a speaker whose name happens to be in this list is
        // still recognized.
        if (contains(placeholderOwners, key)) return ActionItem{std::move(task), std::nullopt};
        return ActionItem{std::string(x), std::nullopt};
    }

private:
    // `names_` and `keys_` run in parallel: the index found in one is used in the other.
    std::vector<std::string> names_;
    std::vector<std::string> keys_;
};

// A list entry as kept: trimmed, and dropped when empty or saying nothing.
void keepEntries(std::vector<std::string>& entries) {
    // The new string is built before the assignment because the trimmed view points into the entry
    // being replaced.
    for (std::string& entry : entries) entry = std::string(SummaryText::trimmedSpacesAndTabs(entry));
    std::erase_if(entries, [](const std::string& entry) { return entry.empty() || isNothingOfValid(entry); });
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    const ValidText valid(text);
    const std::string_view source = valid.view();
    std::vector<std::string> lines;
    std::size_t lineStart = 0;
    for (const std::string_view character : SummaryText::characters(source)) {
        if (SummaryText::isLineBreak(character)) {
            const std::size_t offset = offsetOf(source, character);
            lines.emplace_back(source.substr(lineStart, offset - lineStart));
            // Steps over the whole cluster, which is two bytes for CR LF, so no empty line appears
            // between the two.
            lineStart = offset + character.size();
        }
    }
    // The tail is added even when empty, so the result has at least one line, and "a\n" gives "a"
    // and "".
    lines.emplace_back(source.substr(lineStart));
    return lines;
}

// The temporary ValidText lives until the end of the full expression, by which time the result is
// a string of its own.
std::string stripMarkup(std::string_view text) { return stripMarkupOfValid(ValidText(text).view()); }

std::optional<std::string> bulletContent(std::string_view text) { return bulletContentOfValid(ValidText(text).view()); }

std::optional<Label> label(std::string_view line) {
    const ValidText valid(line);
    const std::string_view text = valid.view();
    // An item is never a label, so "- Actions: none" stays content of the current section.
    if (text.empty() || bulletContentOfValid(text)) return std::nullopt;
    const Characters characters = SummaryText::characters(text);
    const std::optional<std::size_t> colon = firstColon(characters);
    // Without a colon the whole line has to be the label: "## Key Points" matches, "Summary of the
    // call" does not. With one, "**TITLE:** Plan" gives the key "title" and the rest "Plan", as
    // the markup is stripped from both halves.
    const std::string_view keyText = colon ? text.substr(0, offsetOf(text, characters[*colon])) : text;
    const std::string key = SummaryText::collapsedWhitespace(platform::lowercased(stripMarkupOfValid(keyText)));
    const auto row = std::find_if(labelTable.begin(), labelTable.end(), [&](const LabelRow& r) { return r.key == key; });
    if (row == labelTable.end()) return std::nullopt;
    return Label{row->section, colon ? stripMarkupOfValid(after(text, characters, *colon + 1)) : std::string()};
}

std::size_t indentWidth(std::string_view line) {
    // By characters: a space that a combining mark joins is no longer a space.
    const ValidText valid(line);
    std::size_t width = 0;
    for (const std::string_view character : SummaryText::characters(valid.view())) {
        if (character == " ") {
            width += 1;
        } else if (character == "\t") {
            // A fixed amount, not a jump to the next tab stop: a space followed by a tab gives 5.
            width += 4;
        } else {
            break;
        }
    }
    return width;
}

std::string cleanEntry(std::string_view text) { return cleanEntryOfValid(ValidText(text).view()); }

std::vector<std::string> letterWords(std::string_view text) {
    const ValidText valid(text);
    const std::string_view source = valid.view();
    std::vector<std::string> words;
    // Byte offset where the current word began, empty between words.
    std::optional<std::size_t> wordStart;
    for (const std::string_view character : SummaryText::characters(source)) {
        // The apostrophe keeps "didn't" in one piece.
        const bool inWord = character == "'" || SummaryText::isLetter(character);
        const std::size_t offset = offsetOf(source, character);
        if (inWord && !wordStart) wordStart = offset;
        if (!inWord && wordStart) {
            words.emplace_back(source.substr(*wordStart, offset - *wordStart));
            wordStart.reset();
        }
    }
    // A word that runs to the end of the text has no following character to close it.
    if (wordStart) words.emplace_back(source.substr(*wordStart));
    return words;
}

bool isNothing(std::string_view text) { return isNothingOfValid(ValidText(text).view()); }

std::vector<std::string> listItems(const std::vector<std::string>& lines) {
    std::vector<std::string> trimmed;
    trimmed.reserve(lines.size());
    for (const std::string& line : lines) {
        trimmed.emplace_back(SummaryText::trimmedSpacesAndTabs(ValidText(line).view()));
    }
    std::vector<std::optional<std::string>> contents;
    contents.reserve(trimmed.size());
    // Needs a full pass before any item is built, because one bullet anywhere changes how the
    // plain lines are read. With bullets, "- Book room" and "for Monday" become "Book room for
    // Monday"; without them, each line is an item.
    bool hasBullets = false;
    for (const std::string& line : trimmed) {
        contents.push_back(bulletContentOfValid(line));
        hasBullets = hasBullets || contents.back().has_value();
    }
    std::vector<std::string> items;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (contents[i]) {
            items.push_back(std::move(*contents[i]));
        } else if (hasBullets && !items.empty()) {
            items.back() += ' ';
            items.back() += trimmed[i];
        } else {
            // Also taken by a plain line that comes before the first item of a bulleted list.
            items.push_back(trimmed[i]);
        }
    }
    keepEntries(items);
    return items;
}

std::vector<KeyPointGroup> parsePoints(const std::vector<std::string>& lines) {
    struct Line {
        // `content` is set only for bulleted or numbered lines; `indent` belongs to the line
        // before trimming.
        std::string trimmed;
        std::size_t indent;
        std::optional<std::string> content;
    };
    std::vector<Line> read;
    read.reserve(lines.size());
    std::optional<std::size_t> base;
    for (const std::string& line : lines) {
        const ValidText valid(line);  // outlives every view cut from it
        Line entry{std::string(SummaryText::trimmedSpacesAndTabs(valid.view())), indentWidth(valid.view()),
                   std::nullopt};
        entry.content = bulletContentOfValid(entry.trimmed);
        // The smallest indent among the items is the top level, so a list that is indented as a
        // whole still reads as flat: indents 2, 4, 2 give a base of 2, and only the middle item is
        // a detail.
        if (entry.content) base = std::min(base.value_or(entry.indent), entry.indent);
        read.push_back(std::move(entry));
    }

    std::vector<KeyPointGroup> points;
    // Without a single bullet or number there are no levels to read, so each line becomes a point
    // without details.
    if (!base) {
        for (const std::string& item : listItems(lines)) points.push_back(KeyPointGroup{cleanEntryOfValid(item), {}});
        return points;
    }
    // Stays set once a heading has been seen: from then on, items go under the latest group even
    // at the base indent.
    bool heading = false;
    for (const Line& line : read) {
        if (line.content) {
            std::string entry = cleanEntryOfValid(*line.content);
            // An item that comes before any point becomes a point itself, however deep its indent,
            // since there is nothing to attach it to.
            if (!points.empty() && (line.indent > *base || heading)) {
                points.back().details.push_back(std::move(entry));
            } else {
                points.push_back(KeyPointGroup{std::move(entry), {}});
            }
            continue;
        }
        const Characters characters = SummaryText::characters(line.trimmed);
        const std::string_view text = line.trimmed;
        const std::size_t count = characters.size();
        // More than four characters means that something stands between the two pairs of stars;
        // "****" is no heading.
        const bool boldHeading = count > 4 && characters[0] == "*" && characters[1] == "*" &&
                                 characters[count - 2] == "*" && characters[count - 1] == "*";
        const bool colonHeading = characters.size() > 1 && characters.back() == ":";
        if (boldHeading || colonHeading) {
            points.push_back(KeyPointGroup{cleanEntryOfValid(text), {}});
            heading = true;
        } else if (!points.empty()) {
            // A wrapped line continues the last thing written.
            std::string& last = points.back().details.empty() ? points.back().point : points.back().details.back();
            last += ' ';
            last += cleanEntryOfValid(text);
        } else {
            points.push_back(KeyPointGroup{cleanEntryOfValid(text), {}});
        }
    }
    for (KeyPointGroup& group : points) {
        // Appending a wrapped line can leave a space at the end, when that line was empty.
        group.point = std::string(SummaryText::trimmedSpacesAndTabs(group.point));
        keepEntries(group.details);
    }
    // Dropping a group drops its details with it. This also removes the empty point that a leading
    // blank line creates.
    std::erase_if(points, [](const KeyPointGroup& group) { return group.point.empty() || isNothingOfValid(group.point); });
    return points;
}

ActionItem resolveOwner(std::string_view text, const std::vector<std::string>& speakers) {
    // Folds the whole speaker list for a single text; parseActions keeps one Speakers for all its
    // items instead.
    return Speakers(speakers).owner(text);
}

std::vector<ActionItemGroup> parseActions(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& speakers) {
    std::vector<ActionItemGroup> groups;
    const Speakers owners(speakers);
    const std::vector<KeyPointGroup> points = parsePoints(lines);
    // Details on at least one point decide the form: the points then become groups, otherwise the
    // lines are read again as a flat list.
    const bool grouped =
        std::any_of(points.begin(), points.end(), [](const KeyPointGroup& point) { return !point.details.empty(); });
    if (grouped) {
        for (const KeyPointGroup& point : points) {
            if (!point.details.empty()) {
                ActionItemGroup group{point.point, {}};
                for (const std::string& detail : point.details) group.items.push_back(owners.owner(detail));
                groups.push_back(std::move(group));
            } else {
                // Neighbouring points without details share one untitled group, and a new one
                // opens only at the start or after a titled group. Point A with detail x, followed
                // by B and C, gives A with x and then an untitled group with B and C.
                if (groups.empty() || groups.back().title) groups.push_back(ActionItemGroup{std::nullopt, {}});
                groups.back().items.push_back(owners.owner(point.point));
            }
        }
        return groups;
    }
    ActionItemGroup flat{std::nullopt, {}};
    // Reads the lines afresh instead of reusing `points`, whose texts have already been through
    // cleanEntryOfValid.
    for (const std::string& item : listItems(lines)) flat.items.push_back(owners.owner(item));
    // An empty list gives no groups rather than one empty group.
    if (!flat.items.empty()) groups.push_back(std::move(flat));
    return groups;
}

std::optional<SummaryDraftValue> parseAnswer(std::string_view text, const std::vector<std::string>& speakers) {
    // Indexed by the numeric value of Section, so the size has to cover each of its enumerators.
    std::array<std::vector<std::string>, 5> sections;
    std::optional<Section> current;
    for (const std::string& line : splitLines(text)) {
        const std::string_view trimmed = SummaryText::trimmedSpacesAndTabs(line);
        if (std::optional<Label> found = label(trimmed)) {
            current = found->section;
            // Text on the label line becomes a line of the section it opens. A label that appears
            // twice adds to the same section.
            if (!found->rest.empty()) sections[static_cast<std::size_t>(*current)].push_back(std::move(found->rest));
        } else if (current && !trimmed.empty()) {
            // Only the end is trimmed, because parsePoints needs the leading spaces and tabs to
            // tell details from points. Lines before the first label are dropped, as `current` is
            // still empty.
            sections[static_cast<std::size_t>(*current)].emplace_back(SummaryText::trimmedTrailingWhitespace(line));
        }
    }
    if (!current) return std::nullopt;
    const auto lines = [&](Section section) -> const std::vector<std::string>& {
        return sections[static_cast<std::size_t>(section)];
    };

    SummaryDraftValue draft;
    for (const std::string& line : lines(Section::title)) {
        // The assignment is also the test: the first line that yields a title ends the search.
        if ((draft.title = TitleCleaner::cleanTitle(line))) break;
    }

    std::string overview;
    for (const std::string& line : lines(Section::overview)) {
        if (!overview.empty()) overview += ' ';
        // An overview written as a list becomes running text: "- We met." and "- We agreed." give
        // "We met. We agreed."
        const std::optional<std::string> content = bulletContentOfValid(line);
        overview += content ? *content : line;
    }
    draft.overview = SummaryText::collapsedWhitespace(overview);

    std::vector<KeyPointGroup> points = parsePoints(lines(Section::points));
    // Worked out before the loop below moves the details away. When true, `keyPointDetails` gets
    // an entry for every point, even an empty one, so that its indices match those of `keyPoints`.
    const bool detailed =
        std::any_of(points.begin(), points.end(), [](const KeyPointGroup& point) { return !point.details.empty(); });
    for (KeyPointGroup& point : points) {
        draft.keyPoints.push_back(std::move(point.point));
        if (detailed) draft.keyPointDetails.push_back(std::move(point.details));
    }

    // Decisions have no levels, so indented items stand beside the others.
    draft.decisions = listItems(lines(Section::decisions));

    auto [items, groups] = flattenActionGroups(parseActions(lines(Section::actions), speakers));
    draft.actionItems = std::move(items);
    if (groups) draft.actionGroups = std::move(*groups);

    // Labels alone do not make a draft, since their sections may hold nothing worth keeping.
    if (draft.isEmpty()) return std::nullopt;
    return draft;
}

}  // namespace voxwell::core::SummaryTextParser
