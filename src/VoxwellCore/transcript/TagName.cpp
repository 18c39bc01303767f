/*
 * Recognises emoji by their Unicode scalars, takes tag names apart and puts them together again,
 * and picks an emoji for a name. Picking cuts the name into lower-case words and looks each up in
 * an index built from the keyword rows. When no word matches, a hash of the name or of the tag id
 * selects an entry of the fallback list. The tables are built on first use and then stay constant,
 * so the same input gives the same emoji in every run.
 */
#include "VoxwellCore/transcript/TagName.h"

#include <array>
#include <cstdint>

#include "VoxwellCore/transcript/Characters.h"
#include "platform/Unicode.h"

namespace voxwell::core::TagName {

namespace {

constexpr char32_t combiningEnclosingKeycap = U'\u20E3';
constexpr char32_t variationSelector16 = U'\uFE0F';
constexpr char32_t zeroWidthJoiner = U'\u200D';

// The product wraps modulo 2^32, as unsigned arithmetic does. The result selects a fallback emoji
// in nameEmoji, so any change to the constants or the byte order gives existing names other emoji.
std::uint32_t fnv1a32(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // Where char is signed, a byte of 0x80 or more would otherwise widen to a negative number
        // and set the upper bits, making the hash differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::uint64_t fnv1a64(const std::array<std::uint8_t, 16>& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Exact match only: the caller passes words already lower-cased, as the keywords in the table are.
std::optional<std::string> lookUp(std::string_view keyword) {
    const auto& index = keywordIndex();
    const auto found = index.find(std::string(keyword));
    if (found == index.end()) return std::nullopt;
    return found->second;
}

}  // namespace

bool isEmoji(std::string_view character) {
    const std::vector<char32_t> scalars = platform::scalars(character);
    if (scalars.empty()) return false;
    for (const char32_t s : scalars) {
        // Keycaps start with an ASCII digit, '#' or '*', so they are recognised before the ASCII test.
        if (s == combiningEnclosingKeycap) return true;
    }
    const char32_t first = scalars.front();
    // Unicode counts digits, '#' and '*' among the emoji characters, so without this test "1"
    // followed by a variation selector would pass the checks below.
    if (first < 0x80) return false;
    if (platform::isEmojiPresentation(first)) return true;
    if (!platform::isEmoji(first)) return false;
    // Text-default emoji (❤, ✈, ©) count only when something asks for emoji presentation.
    for (const char32_t s : scalars) {
        // The selector, a joiner or a skin tone may stand anywhere in the character: U+2764 alone
        // gives false, U+2764 U+FE0F gives true.
        if (s == variationSelector16 || s == zeroWidthJoiner || platform::isEmojiModifier(s)) return true;
    }
    return false;
}

Split splitLeadingEmoji(std::string_view name) {
    const std::string_view trimmedName = Characters::trimmed(name);
    if (trimmedName.empty()) return {};
    // Taking a whole user-perceived character keeps joined sequences together, so a family emoji
    // made of several scalars is not cut after its first person.
    const std::string_view first = platform::graphemePrefix(trimmedName, 1);
    if (!isEmoji(first)) return {std::nullopt, std::string(trimmedName)};
    // "💼 Work" gives "💼" and "Work"; "💼" alone gives an empty rest.
    return {std::string(first), std::string(Characters::trimmed(trimmedName.substr(first.size())))};
}

std::optional<std::string> singleEmoji(std::string_view text) {
    const std::string_view candidate = Characters::trimmed(text);
    // The count is needed because isEmoji judges mainly by the first scalar and would accept "💼
    // Work" as a whole. Empty text has a count of 0 and gives nothing.
    if (platform::graphemeCount(candidate) != 1 || !isEmoji(candidate)) return std::nullopt;
    return std::string(candidate);
}

// The name is always split first, so a new emoji replaces the old one instead of being put before
// it: "💼 Work" with "📚" becomes "📚 Work". With "ab" as the emoji, the name's own "💼" stays.
std::string compose(const std::optional<std::string>& emoji, std::string_view name) {
    Split split = splitLeadingEmoji(name);
    std::optional<std::string> chosen = emoji ? singleEmoji(*emoji) : std::nullopt;
    if (!chosen) chosen = std::move(split.emoji);
    if (!chosen) return split.rest;
    // No separating space is added when the name was nothing but an emoji.
    if (split.rest.empty()) return *chosen;
    return *chosen + " " + split.rest;
}

// "Q3-Meetings!" gives "q3" and "meetings". A run of separators produces no empty words, because a
// word is stored only when it has content.
std::vector<std::string> words(std::string_view name) {
    const std::string lower = platform::lowercased(name);
    std::vector<std::string> result;
    std::string current;
    for (const std::string_view character : platform::graphemes(lower)) {
        if (Characters::isLetter(character) || Characters::isNumber(character)) {
            current.append(character);
        } else if (!current.empty()) {
            result.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            current.clear();
        }
    }
    // A name that ends in a letter or number has no separator to close its last word.
    if (!current.empty()) result.push_back(std::move(current));
    return result;
}

// Words are tried in name order, each with its plural forms before the next word, so "Team
// meeting" gets the emoji of "team".
std::optional<std::string> suggestedEmoji(std::string_view name) {
    for (const std::string& word : words(name)) {
        // The full word goes first, so "teams" finds its own row and is not reduced to "team",
        // which has a different emoji.
        if (auto hit = lookUp(word)) return hit;
        // Plurals: "meetings" -> "meeting", "classes" -> "class". Compared by whole characters so
        // that an "s" carrying a combining mark is not taken for a plain "s".
        const std::vector<std::string_view> characters = platform::graphemes(word);
        const std::size_t n = characters.size();
        if (n >= 1 && characters[n - 1] == "s") {
            // The character was found equal to "s", which is one byte, so dropping one byte cannot
            // cut a character in half. "classes" becomes "classe" here, finds nothing and goes on
            // to the "es" step, which reaches "class".
            if (auto hit = lookUp(std::string_view(word).substr(0, word.size() - 1))) return hit;
            if (n >= 2 && characters[n - 2] == "e") {
                if (auto hit = lookUp(std::string_view(word).substr(0, word.size() - 2))) return hit;
            }
        }
    }
    return std::nullopt;
}

std::string nameEmoji(std::string_view name) {
    if (auto suggested = suggestedEmoji(name)) return *suggested;
    const auto& fallback = fallbackEmoji();
    // Lower-casing first makes names that differ only in case share an emoji. The remainder needs
    // a non-empty list; with 16 entries it lies in 0 ... 15.
    return fallback[fnv1a32(platform::lowercased(name)) % fallback.size()];
}

std::string idEmoji(const platform::Uuid& id) {
    const auto& fallback = fallbackEmoji();
    return fallback[fnv1a64(id.bytes) % fallback.size()];
}

// The fallback hashes the id and not the name, so renaming a tag keeps its emoji as long as
// neither name holds a keyword, and two tags with the same name can still differ.
std::string emojiForTag(std::string_view name, const platform::Uuid& id) {
    if (auto suggested = suggestedEmoji(name)) return *suggested;
    return idEmoji(id);
}

// Keywords must be lower-case single words, since the lookup sees only what words() yields:
// "follow-up" is cut into "follow" and "up" and does not reach "followup". Plurals in plain "s" or
// "es" need no entry unless they should have another emoji. The rows hold views of string
// literals, which live as long as the program.
const std::vector<KeywordRow>& keywordEmoji() {
    static const std::vector<KeywordRow> rows = {
        {"\U0001F4BC", {"work", "job", "office", "client", "business", "project", "career"}},
        {"\U0001F91D", {"meeting", "standup", "sync", "catchup", "workshop", "interview"}},
        {"\U0001F4DE", {"call", "phone", "zoom", "teams"}},
        {"\U0001F4A1", {"idea", "brainstorm", "inspiration"}},
        {"\U0001F642", {"personal", "me", "private", "self"}},
        {"\U0001F4D4", {"journal", "diary", "reflection"}},
        {"\U0001F3E0", {"home", "house", "household"}},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467",
         {"family", "kid", "child", "children", "mum", "mom", "dad", "parent"}},
        {"\U0001FAC2", {"friend", "mate", "social"}},
        {"\u2764\uFE0F", {"love", "partner", "relationship", "wedding"}},
        {"\U0001FA7A", {"health", "doctor", "medical", "gp", "physio", "therapy", "appointment"}},
        {"\U0001F4AA", {"fitness", "gym", "workout", "training", "sport", "exercise", "run", "running"}},
        {"\U0001F4DA",
         {"study", "school", "uni", "university", "class", "lecture", "course", "learning", "lesson", "exam"}},
        {"\U0001F52C", {"research", "science", "experiment"}},
        {"\u2708\uFE0F", {"travel", "trip", "holiday", "flight", "vacation"}},
        {"\U0001F4B0", {"money", "finance", "budget", "bank", "tax", "invoice", "payment", "investment"}},
        {"\U0001F4C8", {"sales", "marketing", "growth", "strategy"}},
        {"\U0001F4BB", {"code", "dev", "engineering", "tech", "software"}},
        {"\U0001F3A8", {"design", "art", "creative"}},
        {"\U0001F3B5", {"music", "song", "band", "rehearsal"}},
        {"\U0001F399\uFE0F", {"podcast", "memo", "dictation"}},
        {"\U0001F4DD", {"note", "notes", "minutes", "draft"}},
        {"\u2705", {"todo", "task", "action", "followup"}},
        {"\u2696\uFE0F", {"legal", "contract", "lawyer"}},
        {"\U0001F6D2", {"shopping", "grocery", "groceries"}},
        {"\U0001F373", {"food", "recipe", "cooking", "dinner"}},
        {"\U0001F43E", {"pet", "dog", "cat", "vet"}},
        {"\U0001F697", {"car", "drive", "commute"}},
        {"\U0001F331", {"garden", "plant"}},
        {"\U0001F64F", {"church", "faith", "prayer"}},
        {"\U0001F465", {"team", "staff", "hr", "people"}},
        {"\u2757", {"urgent", "important", "priority"}},
    };
    return rows;
}

// The rows are fetched through keywordEmoji(), which builds them on demand, so the index does not
// depend on the order in which static objects are initialised.
const std::unordered_map<std::string, std::string>& keywordIndex() {
    static const std::unordered_map<std::string, std::string> index = [] {
        std::unordered_map<std::string, std::string> built;
        for (const KeywordRow& row : keywordEmoji()) {
            for (const std::string_view keyword : row.keywords) {
                built.try_emplace(std::string(keyword), std::string(row.emoji));  // first row wins
            }
        }
        return built;
    }();
    return index;
}

// Order and length are part of the result, because a hash modulo the size picks the entry. Adding
// or removing one changes the divisor and moves many existing names and ids to another emoji.
const std::vector<std::string>& fallbackEmoji() {
    static const std::vector<std::string> emoji = {
        "\U0001F4CC", "\U0001F516", "\U0001F33F", "\U0001F30A", "\U0001F340", "\U0001F536",
        "\U0001F537", "\U0001F7E3", "\U0001F338", "\U0001F34B", "\U0001FAB4", "\U0001F9E9",
        "\U0001F388", "\U0001FA81", "\U0001F319", "\U0001F506",
    };
    return emoji;
}

const std::vector<SuggestionGroup>& suggestionGroups() {
    static const std::vector<SuggestionGroup> groups = {
        {"Work",
         {"\U0001F4BC", "\U0001F91D", "\U0001F4DE", "\U0001F4C8", "\U0001F4CA", "\U0001F5C2\uFE0F",
          "\U0001F4C5", "\u2705", "\U0001F4DD", "\U0001F4CC", "\U0001F4BB", "\U0001F9D1\u200D\U0001F4BB",
          "\U0001F465", "\U0001F3E2"}},
        {"Ideas and learning",
         {"\U0001F4A1", "\U0001F9E0", "\U0001F4DA", "\U0001F393", "\U0001F52C", "\U0001F9EA", "\u270F\uFE0F",
          "\U0001F5D2\uFE0F", "\U0001F50D", "\U0001F9E9", "\U0001F3AF", "\U0001F680", "\U0001F3A8"}},
        {"People and life",
         {"\U0001F642", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001FAC2", "\u2764\uFE0F",
          "\U0001F3E0", "\U0001F476", "\U0001F43E", "\U0001F64F", "\U0001F389", "\U0001F382", "\U0001F4D4",
          "\U0001F6D2"}},
        {"Health and activity",
         {"\U0001FA7A", "\U0001F4AA", "\U0001F3C3", "\U0001F9D8", "\U0001F6B4", "\u26BD", "\U0001F3CA",
          "\U0001F34E", "\U0001F634", "\U0001F48A", "\U0001F957", "\U0001F31E"}},
        {"Places and travel",
         {"\u2708\uFE0F", "\U0001F697", "\U0001F686", "\U0001F3D6\uFE0F", "\U0001F3D4\uFE0F",
          "\U0001F5FA\uFE0F", "\U0001F3D5\uFE0F", "\U0001F30F", "\U0001F1E6\U0001F1FA", "\U0001F3D9\uFE0F",
          "\u26F5", "\U0001F9F3"}},
        {"Money and things",
         {"\U0001F4B0", "\U0001F4B3", "\U0001F9FE", "\u2696\uFE0F", "\U0001F527", "\U0001F6E0\uFE0F",
          "\U0001F4E6", "\U0001F381", "\U0001F373", "\u2615", "\U0001F3B5", "\U0001F399\uFE0F"}},
        {"Symbols",
         {"\u2757", "\u2753", "\U0001F525", "\U0001F33F", "\U0001F30A", "\U0001F340", "\U0001F536",
          "\U0001F537", "\U0001F7E3", "\U0001F7E2", "\U0001F534", "\U0001F338", "\U0001F331"}},
    };
    return groups;
}

}  // namespace voxwell::core::TagName
