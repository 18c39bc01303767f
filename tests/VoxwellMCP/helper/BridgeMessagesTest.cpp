// The helper's user texts, byte for byte. Expected values spell every non-ASCII character as its
// UTF-8 bytes, so a look-alike character (a straight quote, "->", a hyphen) cannot pass unseen.
#include "VoxwellMCP/helper/BridgeMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace voxwell::mcp {
namespace {

// Pins the wording that users see, so that a change of a word, space or punctuation mark fails
// until the expected text is changed too. Fixed texts are compared whole from a table, while texts
// with a code are built by calling their function and compared with the parts around the code. One
// sample status covers the HTTP error text. The last test searches for single characters, which
// points to the encoding when that is what broke. The tests share no state and need no order.
struct FixedText {
    // Labels a failure through SCOPED_TRACE and is not itself compared.
    const char* name;
    // Views make EXPECT_EQ compare the characters; two const char pointers would be compared by
    // address.
    std::string_view actual;
    std::string_view expected;
};

TEST(BridgeMessages, FixedTextsAreExact) {
    // A text is covered only once it has a row here. In the literals, a hex escape swallows every
    // hex digit that follows it: \x9C before "Let" ends correctly because L is not one, but before
    // a word such as "add" the literal would have to be split in two.
    const FixedText texts[] = {
        {"notSetUp", BridgeMessages::notSetUp,
         "Voxwell isn't set up in this Claude yet. In Voxwell, open Settings \xE2\x86\x92 Claude "
         "and choose Add to Claude Code or Add to Claude Desktop."},
        {"notSharing", BridgeMessages::notSharing,
         "Voxwell is open but isn't sharing with Claude. In Voxwell, open Settings \xE2\x86\x92 "
         "Claude and turn on \xE2\x80\x9CLet Claude read transcripts\xE2\x80\x9D."},
        {"notOpen", BridgeMessages::notOpen,
         "Voxwell isn't open. Open Voxwell and try again."},
        {"didNotStart", BridgeMessages::didNotStart,
         "Voxwell didn't start in time. Open Voxwell, check Settings \xE2\x86\x92 Claude, and try "
         "again."},
        {"notAccepted", BridgeMessages::notAccepted,
         "Voxwell didn't accept the request from this Claude app. Try again. If it keeps happening, "
         "remove this app in Voxwell (Settings \xE2\x86\x92 Claude \xE2\x86\x92 Allowed apps), then "
         "ask again."},
        {"impostor", BridgeMessages::impostor,
         "Something other than Voxwell answered, so Claude didn't use the reply. Make sure Voxwell "
         "is open, quit any other copy of Voxwell, and try again."},
        {"connectionLost", BridgeMessages::connectionLost,
         "Voxwell stopped answering partway through. Make sure Voxwell is open, then try again."},
        {"timedOut", BridgeMessages::timedOut,
         "Voxwell took too long to answer. Try again."},
        {"denied", BridgeMessages::denied,
         "Voxwell didn't allow this Claude app to read transcripts. If that was a mistake, ask "
         "again in a few minutes and click Allow in Voxwell."},
        {"busy", BridgeMessages::busy,
         "Voxwell has too many permission requests right now. Answer any that are waiting in "
         "Voxwell (Settings \xE2\x86\x92 Claude), or wait 10 minutes, then ask again."},
        {"unproven", BridgeMessages::unproven,
         "Something answered for Voxwell, but it couldn't prove it's the Voxwell this Claude app "
         "was allowed in, so Claude didn't use it. Make sure Voxwell is open and Settings "
         "\xE2\x86\x92 Claude \xE2\x86\x92 \xE2\x80\x9CLet Claude read transcripts\xE2\x80\x9D is "
         "on, then try again. If Voxwell doesn't list this Claude app under Allowed apps (for "
         "example after its data was reset), delete the folder ~/Library/Application "
         "Support/Voxwell MCP and ask again: Voxwell will show a new request."},
        {"stateUnavailable", BridgeMessages::stateUnavailable,
         "Claude's connection to Voxwell couldn't save its settings in ~/Library/Application "
         "Support/Voxwell MCP. Check that folder, then try again."},
    };
    for (const auto& text : texts) {
        // All rows fail at the same source line, so the trace is what tells which text is wrong.
        // EXPECT lets the remaining rows still run.
        SCOPED_TRACE(text.name);
        EXPECT_EQ(text.actual, text.expected);
    }
}

TEST(BridgeMessages, TextsWithACodePutItBetweenTheirParts) {
    struct Case {
        const char* name;
        // A plain function pointer, so each text function listed must take one string_view and
        // return a string.
        std::string (*make)(std::string_view);
        // The spaces around the code belong to the parts: this one ends with a space and `after`
        // begins with one. "123 456" therefore gives "the code is 123 456 and click Allow", and an
        // empty code leaves two spaces in a row.
        std::string_view before;
        std::string_view after;
    };
    const Case cases[] = {
        {"permissionNeeded", BridgeMessages::permissionNeeded,
         "Voxwell needs your permission before Claude can read transcripts. In Voxwell, check that "
         "the code is ",
         " and click Allow, then ask again."},
        {"stillWaiting", BridgeMessages::stillWaiting,
         "Voxwell is still waiting for your permission. In Voxwell, check that the code is ",
         " and click Allow (the request is also in Settings \xE2\x86\x92 Claude), then ask again."},
        {"askingAgain", BridgeMessages::askingAgain,
         "This Claude app isn't allowed in Voxwell now (it may have been removed there), so Voxwell "
         "is asking again. In Voxwell, check that the code is ",
         " and click Allow, then ask again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make("123 456"), std::string(c.before) + "123 456" + std::string(c.after));
        // A missing code is passed as the empty text; nothing else is added or trimmed.
        EXPECT_EQ(c.make(""), std::string(c.before) + std::string(c.after));
    }
}

// Adjacent literals join into one, so the expected text reads "(HTTP 503)"; the cut only makes the
// place of the number stand out.
TEST(BridgeMessages, HttpErrorTextNamesTheStatusAndNothingElse) {
    EXPECT_EQ(BridgeMessages::httpErrorText(503),
              "Voxwell returned an error (HTTP "
              "503"
              "). Try again; if it keeps happening, turn Settings \xE2\x86\x92 Claude off and on in "
              "Voxwell.");
}

TEST(BridgeMessages, TypographicCharactersAreThreeBytesOfUTF8) {
    // U+2192 and U+201C/U+201D, as the texts must carry them.
    EXPECT_NE(BridgeMessages::notSetUp.find("Settings \xE2\x86\x92 Claude"), std::string_view::npos);
    // The opening and closing quotes differ only in their last byte, 9C and 9D, so a swapped pair
    // fails here.
    EXPECT_NE(BridgeMessages::notSharing.find("\xE2\x80\x9CLet Claude read transcripts\xE2\x80\x9D"),
              std::string_view::npos);
    // Apostrophes are plain ASCII.
    EXPECT_NE(BridgeMessages::notOpen.find("isn't"), std::string_view::npos);
}

}  // namespace
}  // namespace voxwell::mcp
