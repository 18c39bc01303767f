/*
 * Tables of inputs and expected values pin down what the helper makes of its command line words,
 * its environment variables and the path of its own executable. Each table runs in a loop under a
 * scoped trace, so a failure names the row it came from. Unusable input mostly yields an empty
 * optional rather than an error; the word grammar also has an explicit invalid result. The digit
 * check is tested on its own, down to the characters on either side of the digit range.
 */
#include "VoxwellMCP/helper/ContainsNonDigit.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "voxwell_mcp/EnclosingApp.h"
#include "voxwell_mcp/HelperArguments.h"
#include "voxwell_mcp/HelperEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxwell::mcp {

// GoogleTest finds this overload by argument-dependent lookup, which does not look into unnamed
// namespaces, so it has to stay outside the one below.
void PrintTo(const HelperArguments& arguments, std::ostream* out) {
    // Indexed by the numeric value of the kind, so the order must follow the enumerators, and a
    // new kind needs a name here or the lookup reads past the end.
    static const char* const names[] = {"serve", "pair", "version", "help", "invalid"};
    *out << names[int(arguments.kind())] << "(client " << arguments.client().value_or("-") << ", ticket "
         << arguments.ticket().value_or("-") << ")";
}

namespace {

TEST(HelperArgumentsTest, Grammar) {
    // 42 characters of 6 bits carry 252 of the 256 bits, so a 43rd character has only 4 bits to
    // add and its low two must be zero. "B" stands for 1 and sets the lowest.
    const std::string ticket = PairingCrypto::newTicket();
    // Not canonical: the last character carries bits that 32 bytes do not have.
    const std::string malformed = ticket.substr(0, 42) + "B";
    struct Case {
        std::vector<std::string> words;
        HelperArguments expected;
    };
    // A version request beats help in either position shown and is honoured even where a ticket
    // value is due. "pair" counts only as the first word, in exact case. A flag with no value is
    // invalid, but an unusable value is merely dropped. The last repeat wins even if unusable: a
    // good ticket followed by the malformed one leaves none.
    const Case cases[] = {
        {{}, HelperArguments::serve(std::nullopt, std::nullopt)},
        {{"pair"}, HelperArguments::pair(std::nullopt, std::nullopt)},
        {{"--client", "claude-code", "--version"}, HelperArguments::version()},
        {{"--ticket", "--version"}, HelperArguments::version()},
        {{"--ticket", "--help"}, HelperArguments::help()},
        {{"--help", "--version"}, HelperArguments::version()},
        {{"--client"}, HelperArguments::invalid()},
        {{"serve"}, HelperArguments::invalid()},
        {{"--client", "x", "pair"}, HelperArguments::invalid()},
        {{"--client=x"}, HelperArguments::invalid()},
        {{"pair", "--ticket"}, HelperArguments::invalid()},
        {{"Pair"}, HelperArguments::invalid()},
        {{"--client", "CLAUDE-CODE"}, HelperArguments::serve("Claude Code", std::nullopt)},
        {{"--client", "claude-ai"}, HelperArguments::serve("Claude Desktop", std::nullopt)},
        {{"--client", "  My\tClaude  "}, HelperArguments::serve("My Claude", std::nullopt)},
        {{"--client", ""}, HelperArguments::serve(std::nullopt, std::nullopt)},
        {{"--client", "a", "--client", "claude-desktop"}, HelperArguments::serve("Claude Desktop", std::nullopt)},
        {{"pair", "--ticket", ticket, "--client", "claude-code"}, HelperArguments::pair("Claude Code", ticket)},
        {{"--ticket", ticket}, HelperArguments::serve(std::nullopt, ticket)},
        {{"--ticket", ticket, "--ticket", malformed}, HelperArguments::serve(std::nullopt, std::nullopt)},
        {{"--ticket", "short"}, HelperArguments::serve(std::nullopt, std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(HelperArguments::parse(c.words), c.expected);
    }
}

TEST(HelperArgumentsTest, UsageTextIsSevenLines) {
    // Counts line feeds, so the last line must end in one as well.
    EXPECT_EQ(std::count(usageText.begin(), usageText.end(), '\n'), 7);
    EXPECT_TRUE(usageText.starts_with("usage: voxwell-mcp [--client <id>] [--ticket <setup ticket>]\n       voxwell-mcp pair"));
    // The escaped bytes are the UTF-8 form of the arrow. The space after them ends the hex escape,
    // which would otherwise swallow the "C" as another digit.
    EXPECT_NE(usageText.find("Settings \xE2\x86\x92 Claude,\n"), std::string_view::npos);
}

TEST(HelperEnvironmentTest, OverridesThatBreakTheRulesAreIgnored) {
    struct Case {
        const char* port;
        std::optional<std::uint16_t> expected;
    };
    // At most five characters are accepted, leading zeros included: "00080" gives 80, while
    // "000080" is ignored despite having the same value. 65536 is one more than 16 bits hold.
    const Case cases[] = {
        {"65535", 65535}, {"1", 1}, {"00080", 80}, {"65536", std::nullopt}, {"0", std::nullopt},
        {"123456", std::nullopt}, {"000080", std::nullopt}, {"80a", std::nullopt}, {"+80", std::nullopt},
        {"", std::nullopt}, {" 80", std::nullopt}, {"٨٠", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const auto environment = HelperEnvironment::parse({{"VOXWELL_MCP_PORT", c.port}});
        EXPECT_EQ(environment.port, c.expected);
        // A valid override replaces the whole default list; otherwise the three defaults are
        // expected in exactly this order.
        const std::vector<std::uint16_t> ports =
            c.expected ? std::vector<std::uint16_t>{*c.expected} : std::vector<std::uint16_t>{41873, 44729, 47461};
        EXPECT_EQ(environment.ports(), ports);
    }
    EXPECT_EQ(HelperEnvironment::parse({{"VOXWELL_MCP_STATE_DIR", "/tmp/state"}}).stateDirectory, "/tmp/state");
    EXPECT_EQ(HelperEnvironment::parse({{"VOXWELL_MCP_STATE_DIR", "tmp/state"}}).stateDirectory, std::nullopt);
    EXPECT_EQ(HelperEnvironment::parse({{"VOXWELL_MCP_STATE_DIR", ""}}).stateDirectory, std::nullopt);
    // The explicit length keeps the embedded NUL. Without it the string would end at "/a", a plain
    // absolute path, and the case would test nothing.
    EXPECT_EQ(HelperEnvironment::parse({{"VOXWELL_MCP_STATE_DIR", std::string("/a\0b", 4)}}).stateDirectory,
              std::nullopt);
    EXPECT_EQ(HelperEnvironment::parse({}), HelperEnvironment{});
}

TEST(ContainsNonDigitTest, OnlyASCIIDigitsAreDigits) {
    // Empty text holds no offending character, so a caller that needs at least one digit has to
    // check for that separately.
    EXPECT_FALSE(containsNonDigit(""));
    EXPECT_FALSE(containsNonDigit("0123456789"));
    EXPECT_TRUE(containsNonDigit("12 "));
    EXPECT_TRUE(containsNonDigit("-1"));
    EXPECT_TRUE(containsNonDigit("\xD9\xA8"));  // ARABIC-INDIC DIGIT EIGHT
    EXPECT_TRUE(containsNonDigit("/"));         // just below "0"
    EXPECT_TRUE(containsNonDigit(":"));         // just above "9"
}

TEST(EnclosingAppTest, OnlyTheHelpersFolderOfABundleCounts) {
    struct Case {
        const char* executable;
        std::optional<std::string> app;
    };
    // The third path matches only once "." and "MacOS/.." are folded away. Folder and file names
    // must match exactly, including case, and the bundle needs a name before ".app".
    const Case cases[] = {
        {"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", "/Applications/Voxwell.app"},
        {"/X.app/Contents/Helpers/voxwell-mcp", "/X.app"},
        {"/Applications/./Voxwell.app/Contents/MacOS/../Helpers/voxwell-mcp", "/Applications/Voxwell.app"},
        {"/usr/local/bin/voxwell-mcp", std::nullopt},
        {"/.app/Contents/Helpers/voxwell-mcp", std::nullopt},
        {"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp2", std::nullopt},
        {"/Applications/Voxwell.App/Contents/Helpers/voxwell-mcp", std::nullopt},
        {"/Applications/Voxwell.app/contents/Helpers/voxwell-mcp", std::nullopt},
        {"Contents/Helpers/voxwell-mcp", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        const auto app = EnclosingApp::locate(c.executable);
        EXPECT_EQ(app ? std::optional<std::string>(app->string()) : std::nullopt, c.app);
    }
}

}  // namespace
}  // namespace voxwell::mcp
