// Client names: cleaning of outside names, known display names, clientInfo, file slugs.
#include "VoxwellMCP/protocol/ClientName.h"

#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace voxwell::mcp {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.append(piece);
    return text;
}

struct SanitizeCase {
    const char* what;
    std::optional<std::string> input;
    std::optional<std::string> expected;
};

TEST(ClientNameSanitize, Table) {
    const SanitizeCase cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks around and between", " \t Claude  \t\n  Code \r\n", "Claude Code"},
        {"only blanks, controls and format characters", " \x01\t\u200B\u00A0\x7F\u2028 ", std::nullopt},
        {"zero-width space joins the letters", "a\u200Bb", "ab"},
        {"vertical tab vanishes without a space", "a\vb", "ab"},
        {"next line (a control) vanishes without a space", "a\xC2\x85" "b", "ab"},
        {"dropped characters among blanks leave one space", "a \u200B\x01 \u200Db", "a b"},
        {"no-break, ideographic and line separators are blanks", "a\u00A0b\u3000c\u2028d\u2029e",
         "a b c d e"},
        {"byte order mark and soft hyphen are format characters", "\uFEFFab\u00ADc", "abc"},
        {"private use, unassigned and noncharacters are dropped", "a\uE000b\u0378c\uFFFFd", "abcd"},
        {"letters of other scripts and marks stay", "  Zo\u00EB  M\u00FCller \u041A\u043B\u043E\u0434 ",
         "Zo\u00EB M\u00FCller \u041A\u043B\u043E\u0434"},
        {"a mark after a blank keeps the space before it", "a \u0301b", "a \u0301b"},
        {"a real replacement character stays", "a\uFFFDb", "a\uFFFDb"},
        {"bytes that are not UTF-8 are dropped", "a\xFF" "b\xC3", "ab"},
        {"nothing but bad bytes", "\xC3\xFF\x80", std::nullopt},
        {"joiners inside emoji are format characters", "\U0001F468\u200D\U0001F469", "\U0001F468\U0001F469"},
        {"70 letters keep 64", repeated("x", 70), repeated("x", 64)},
        {"a cut right after a collapsed blank leaves no space", repeated("a", 63) + "   bbbbb",
         repeated("a", 63)},
        {"characters, not bytes, are counted", repeated("e\u0301", 70), repeated("e\u0301", 64)},
        {"emoji count as one character each", repeated("\U0001F44D\U0001F3FD", 70),
         repeated("\U0001F44D\U0001F3FD", 64)},
        {"1024 bytes are still read", repeated("\x01", 1019) + "abcde", "abcde"},
        {"1025 bytes are refused even when most would be dropped", repeated("\x01", 1020) + "abcde",
         std::nullopt},
        {"1024 letters are cut to 64", repeated("z", 1024), repeated("z", 64)},
        // Standing in U+FFFD (three bytes) for each bad byte would make the result outgrow 1024
        // bytes and clean to nothing the second time.
        {"bad bytes never make the name longer", repeated("\xFF", 20) + "a" + repeated("\u0301", 499),
         "a" + repeated("\u0301", 499)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClientName::sanitize(c.input), c.expected);
    }
}

// Cleaning must be idempotent: the app accepts a stored name only when cleaning leaves it as it is.
// Inputs mix the characters whose handling interacts: blanks, controls, format characters that
// sit inside emoji and Hangul syllables, combining marks, regional indicators, prepended marks,
// bad bytes, and lengths around both limits.
TEST(ClientNameSanitize, IsIdempotentAndClean) {
    const std::vector<std::string> pieces = {
        "a", "Z", "7", "-", ".", " ", "  ", "\t", "\n", "\r\n", "\v", "\x01", "\x7F", "\xC2\x85",
        "\u00A0", "\u3000", "\u2028", "\u2029", "\u200B", "\u200D", "\uFEFF", "\u00AD", "\u2060",
        "\u0301", "\u0308", "\u20DD", "e\u0301", "\u00E9", "\u041A", "\u05D0", "\u0627", "\u4E2D",
        "\U0001F44D", "\U0001F3FD", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1E9",
        "\U0001F1EA", "\u2764\uFE0F", "\u1100", "\u1161", "\u11A8", "\u0D4E", "\u0600", "\uE000",
        "\u0378", "\uFFFF", "\uFFFD", "\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\U000E0041"};
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> lengthKind(0, 9);
    for (int round = 0; round < 4000; ++round) {
        // Mostly short names, some near 64 characters, some near and past 1024 bytes.
        const int kind = lengthKind(random);
        const std::size_t count = kind < 6 ? 1 + round % 24 : kind < 9 ? 50 + round % 40 : 200 + round % 200;
        std::string input;
        for (std::size_t i = 0; i < count; ++i) input += pieces[pick(random)];
        const auto once = ClientName::sanitize(input);
        if (!once) continue;
        SCOPED_TRACE(testing::PrintToString(input));
        EXPECT_EQ(ClientName::sanitize(*once), once);
        EXPECT_LE(once->size(), 1024u);
        EXPECT_LE(platform::graphemeCount(*once), ClientName::maxLength);
        EXPECT_TRUE(platform::isValidUTF8(*once));
        EXPECT_NE(once->front(), ' ');
        EXPECT_NE(once->back(), ' ');
        EXPECT_EQ(once->find("  "), std::string::npos);
    }
}

TEST(ClientNameDisplayName, KnownIdsInAnyCaseOtherwiseTheCleanedId) {
    const struct {
        std::optional<std::string> id;
        std::optional<std::string> expected;
    } cases[] = {
        {"claude-code", "Claude Code"},
        {"CLAUDE-CODE", "Claude Code"},
        {"Claude-code", "Claude Code"},
        {"claude-ai", "Claude Desktop"},
        {"Claude-AI", "Claude Desktop"},
        {"claude-desktop", "Claude Desktop"},
        // Full lower-casing: the Kelvin sign lower-cases to "k".
        {"CLAUDE-DES\u212ATOP", "Claude Desktop"},
        {" Cursor  Agent ", "Cursor Agent"},
        {"My-Tool", "My-Tool"},
        {" \t", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.value_or("(absent)"));
        EXPECT_EQ(ClientName::displayName(c.id), c.expected);
    }
}

TEST(ClientNameFromClientInfo, KnownNameThenTitleThenNameThenFallback) {
    const struct {
        const char* clientInfo;  // a JSON text, or nullptr for an absent clientInfo
        const char* expected;
    } cases[] = {
        {R"({"name":"claude-ai","title":"Anything"})", "Claude Desktop"},
        {R"({"name":"Claude-Code"})", "Claude Code"},
        {R"({"name":"cursor","title":"  My \t  Editor  "})", "My Editor"},
        {R"({"name":"  cursor  "})", "cursor"},
        {R"({"name":"cursor","title":"\u200b \u0007"})", "cursor"},
        {R"({"name":"\u200b","title":" "})", "Claude"},
        {R"({"name":5,"title":true})", "Claude"},
        {R"({"title":null})", "Claude"},
        {R"(["claude-code"])", "Claude"},
        {R"("claude-code")", "Claude"},
        {nullptr, "Claude"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientInfo ? c.clientInfo : "(absent)");
        if (c.clientInfo == nullptr) {
            EXPECT_EQ(ClientName::fromClientInfo(nullptr), c.expected);
        } else {
            const JSONValue clientInfo = JSONValue::parse(c.clientInfo);
            EXPECT_EQ(ClientName::fromClientInfo(&clientInfo), c.expected);
        }
    }
}

TEST(ClientNameFileSlug, Table) {
    // The digits are the first four bytes of SHA-256 of the name's UTF-8, made with
    // python3 -c "import hashlib; print(hashlib.sha256('Claude Code'.encode()).hexdigest()[:8])".
    const struct {
        std::string name;
        const char* expected;
    } cases[] = {
        {"Claude Code", "claude-code-246ef8c1"},
        {"claude code", "claude-code-a625159d"},
        {"Claude", "claude-0615570f"},
        {"\u041A\u043B\u043E\u0434", "client-87e2f212"},
        {"...x!!!", "x-a87a6552"},
        {"\u00DCn\u00EFcode Name", "n-code-name-5ca1b22e"},
        {"\u212A", "k-2bc4fb87"},              // the Kelvin sign lower-cases to ASCII "k"
        {"\u0130", "i-a65018cf"},              // "i" and a combining dot: the dot becomes a dropped "-"
        {repeated("a", 60), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-11ee3912"},
        {repeated("a", 39) + " b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-cd6b3081"},  // cut on a "-"
        {"", "client-e3b0c442"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slug = ClientName::fileSlug(c.name);
        EXPECT_EQ(slug, c.expected);
        EXPECT_LE(slug.size(), 49u);
    }
}

}  // namespace
}  // namespace voxwell::mcp
