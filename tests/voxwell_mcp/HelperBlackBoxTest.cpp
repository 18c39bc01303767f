// The real voxwell-mcp binary over pipes, against nothing or against a scripted fake app.
#include "FakeApp.h"
#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/MCPServer.h"
#include "support/HelperProcess.h"
#include "voxwell_mcp/HelperArguments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voxwell::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace BridgeMessages = mcp::BridgeMessages;
using mcp::JSONValue;

// Each message is one line, and the tests add the line feed themselves. The client name sent here
// is what the identity file later shows as "Claude Code".
const std::string initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"claude-code","version":"2"}}})";
const std::string toolCall =
    R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"list_recordings","arguments":{}}})";
// Must match, byte for byte, the body FakeApp builds for id 5, including the order of its keys.
const std::string fromTheApp =
    R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"from the app","type":"text"}]}})";

// The id is inserted as raw JSON, so a string id would have to bring its own quotes. The text is
// encoded through JSONValue, which escapes quotes and line breaks.
std::string toolError(std::string_view text, std::string_view id = "5") {
    return R"({"id":)" + std::string(id) + R"(,"jsonrpc":"2.0","result":{"content":[{"text":)" +
           JSONValue(text).encoded() + R"(,"type":"text"}],"isError":true}})";
}

// A final line feed adds no empty entry: "a\nb\n" gives two lines. Carriage returns are kept, and
// empty text gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

class HelperBlackBoxTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests do not share this folder. Several
    // runs inside one test do share it, which is how a later helper process finds the identity an
    // earlier one saved.
    HelperSandbox sandbox;

    // The whole input is written up front and no reply is read in between. Tests that need one
    // reply before sending the next message use HelperProcess directly.
    HelperExit run(const std::vector<std::string>& arguments, const std::string& input,
                   const HelperProcess::Environment& environment = {}, std::chrono::milliseconds deadline = 20s) {
        HelperProcess helper(VOXWELL_MCP_EXE, arguments, sandbox, environment);
        helper.write(input);
        return helper.wait(deadline);
    }
    HelperProcess::Environment to(const FakeApp& app) const { return {{"VOXWELL_MCP_PORT", std::to_string(app.port())}}; }
    static HelperProcess::Environment nothingListens() {
        return {{"VOXWELL_MCP_PORT", std::to_string(unusedLoopbackPort())}};
    }

    /// The one identity file in the state folder, read as JSON.
    JSONValue identityFile() const {
        // The first .json file met is returned, and directory order is not fixed. Call this while
        // a single client has an identity here: PairCommandOutcomes reads it before it runs the
        // helper under other client names.
        for (const auto& entry : fs::directory_iterator(sandbox.state()))
            if (entry.path().extension() == ".json") return JSONValue::parse(readFile(entry.path()));
        ADD_FAILURE() << "no identity file";
        return JSONValue();
    }
    std::vector<fs::path> ticketMarkers() const {
        std::vector<fs::path> markers;
        // Iterating a folder that does not exist would throw. A missing state folder simply means
        // no markers.
        if (!fs::exists(sandbox.state())) return markers;
        for (const auto& entry : fs::directory_iterator(sandbox.state()))
            if (entry.path().filename().string().starts_with(".ticket-")) markers.push_back(entry.path());
        return markers;
    }

    /// A copy of the helper inside <sandbox>/Voxwell.app, whose Info.plist holds these entries
    /// ("<key>…</key><string>…</string>" pairs); gives the helper's path.
    fs::path helperInBundle(const std::string& entries) const {
        const fs::path bundle = sandbox.root() / "Voxwell.app";
        const fs::path helper = bundle / "Contents" / "Helpers" / "voxwell-mcp";
        fs::create_directories(helper.parent_path());
        // copy_file throws when the target exists, so a test can build this bundle once.
        fs::copy_file(VOXWELL_MCP_EXE, helper);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a helper starts and reads it.
        std::ofstream(bundle / "Contents" / "Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" << entries << "</dict></plist>";
        return helper;
    }

    /// Pairs this sandbox's Claude Code with the app, allowed at once.
    void pairAllowed(FakeApp& app) {
        app.setRevealVerdict(FakeApp::Verdict::allowed);
        const auto paired = run({}, initialize + "\n" + toolCall + "\n", to(app));
        // A failed ASSERT_EQ returns from this function alone; the calling test would still go on.
        // On success the pairing stays in the sandbox, and later helpers in the same test reuse
        // it.
        ASSERT_EQ(linesOf(paired.out).back(), fromTheApp);
    }
};

TEST_F(HelperBlackBoxTest, CommandLines) {
    // Without --client the text speaks of "Claude", and without --ticket the outcome is noTicket.
    const std::string expired = BridgeMessages::setupText(mcp::SetupOutcome::noTicket, "Claude") + "\n";
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out;
        // True when standard error must hold the usage text. That goes for a plain --help with
        // status 0 as much as for a wrong command line with status 64.
        bool usage;
    };
    // The version is "0" because this helper runs outside a bundle. In "--ticket --help" the
    // second word is taken as a request for help and not as the ticket's value. The empty command
    // line is serve mode, which ends with status 0 when its input ends.
    const Case cases[] = {
        {{"--version"}, 0, "0\n", false},
        {{"--client", "claude-code", "--version"}, 0, "0\n", false},
        {{"--ticket", "--help"}, 0, "", true},
        {{"--help"}, 0, "", true},
        {{"--client"}, 64, "", true},
        {{"serve"}, 64, "", true},
        {{"--client", "x", "pair"}, 64, "", true},
        {{"--client=x"}, 64, "", true},
        {{"pair", "--ticket"}, 64, "", true},
        {{"pair"}, 0, expired, false},
        {{}, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const auto result = run(c.words, "", nothingListens());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.usage ? std::string(mcp::usageText) : "");
    }
    // Nothing was written for a command line that only asked or was wrong, nor for pair without a ticket.
    EXPECT_FALSE(fs::exists(sandbox.state()));
}

// The link lies in the sandbox root, outside the bundle. It can report 3.2.1 only if the helper
// follows the link to its real place before it looks for Info.plist.
TEST_F(HelperBlackBoxTest, VersionComesFromTheEnclosingBundleAlsoThroughALink) {
    const fs::path helperPath = helperInBundle("<key>CFBundleShortVersionString</key><string>3.2.1</string>");
    fs::create_symlink(helperPath, sandbox.root() / "voxwell-mcp");

    for (const fs::path& executable : {helperPath, sandbox.root() / "voxwell-mcp"}) {
        HelperProcess helper(executable, {"--version"}, sandbox);
        const auto result = helper.wait(10s);
        EXPECT_EQ(result.out, "3.2.1\n") << executable;
    }
}

TEST_F(HelperBlackBoxTest, LocalSessionWithoutAnApp) {
    // Nine lines go in and six replies must come out: the two blank lines and the notification get
    // none. The input also mixes line endings, with a carriage return after the first ping and
    // nothing at all after the last one.
    const std::string input = initialize + "\n" +                              //
                              "\n" + " \t\r\n" +                               // blank lines: no output
                              R"({"jsonrpc":"2.0","id":0,"method":"ping"})" + "\r\n" +
                              R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" + "\n" +
                              R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" +
                              R"({"jsonrpc":"2.0","id":"x","method":"resources/list"})" + "\n" + "{\n" +
                              R"({"jsonrpc":"2.0","id":3,"method":"ping"})";  // no final line feed
    const auto result = run({}, input, nothingListens());
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    // linesOf() cannot show whether the last line was ended, so that is checked on the raw output.
    EXPECT_EQ(result.out.back(), '\n');

    // The initialize reply comes first, for the version it asked for; the rest as they finish.
    const JSONValue first = JSONValue::parse(lines.front());
    EXPECT_EQ(first.member("id")->intValue(), 1);
    EXPECT_EQ(first.member("result")->member("protocolVersion")->stringValue(), "2025-06-18");
    EXPECT_EQ(first.member("result")->member("serverInfo")->member("version")->stringValue(), "0");
    // The other replies may arrive in any order. With the first one removed, sorting both lists
    // makes the comparison independent of that order.
    lines.erase(lines.begin());
    std::sort(lines.begin(), lines.end());
    // The expected tools/list reply comes from an MCPServer run in this process, so the list of
    // tools is not repeated here. The unknown method keeps its string id "x"; the parse error has
    // a null id, because none can be read from "{".
    std::vector<std::string> expected = {
        R"({"id":0,"jsonrpc":"2.0","result":{}})",
        R"({"id":3,"jsonrpc":"2.0","result":{}})",
        mcp::MCPServer("0").handle(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})").bytes(),
        R"({"error":{"code":-32601,"message":"Method not found"},"id":"x","jsonrpc":"2.0"})",
        R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

// A NUL after a request is a byte like any other there: the line is no JSON text.
TEST_F(HelperBlackBoxTest, ANulByteAfterARequestMakesTheLineAParseError) {
    const std::string ping = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";
    // The space is the control case: garbage after a complete request is a parse error. The NUL
    // must give the same result. A reader that stopped at it would see a valid ping and answer id
    // 7 instead.
    for (const char separator : {' ', '\0'}) {
        SCOPED_TRACE(static_cast<int>(separator));
        // The separator is added as a char, which puts a NUL into the string as one more byte. As
        // part of a C string it would end the text there.
        const auto result = run({}, initialize + "\n" + ping + separator + "GARBAGE\n", nothingListens());
        const auto lines = linesOf(result.out);
        ASSERT_EQ(lines.size(), 2u) << result.out;
        EXPECT_EQ(lines[1], R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})");
    }
}

TEST_F(HelperBlackBoxTest, LinesUpToFourMebibytesAreRead) {
    constexpr std::size_t limit = 4'194'304;
    // The closing brace is left off so that spaces, which JSON allows between tokens, can fill the
    // line to an exact length. The head has 39 bytes, so the longest line is 39 + 4,194,264 spaces
    // + 1 brace = 4,194,304 bytes. The line feed is not counted.
    const std::string head = R"({"jsonrpc":"2.0","id":1,"method":"ping")";
    std::string longest = head + std::string(limit - head.size() - 1, ' ') + "}";
    ASSERT_EQ(longest.size(), limit);
    std::string tooLong = head + std::string(limit - head.size(), ' ') + "}";
    ASSERT_EQ(tooLong.size(), limit + 1);
    // The first is answered; the second is refused with a null id, and the line after it is read.
    HelperProcess helper(VOXWELL_MCP_EXE, {}, sandbox, nothingListens());
    // Each reply is read before the next line is sent, so every answer can be matched to its line.
    // The clean exit at the end shows that the refused line did not stop the helper.
    helper.write(longest + "\n");
    EXPECT_EQ(helper.readLine(10s), R"({"id":1,"jsonrpc":"2.0","result":{}})");
    helper.write(tooLong + "\n");
    EXPECT_EQ(helper.readLine(10s), R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})");
    helper.write(R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    EXPECT_EQ(helper.readLine(10s), R"({"id":2,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(helper.wait(10s).status, 0);
}

TEST_F(HelperBlackBoxTest, ToolCallsWhenNothingListensAndTheAppCannotBeOpened) {
    // A bundle of its own identifier, so that no copy of the app running on this machine counts as
    // this one; it names no executable, so its one launch fails, and the next call has none left.
    const fs::path helperPath = helperInBundle("<key>CFBundleIdentifier</key><string>test.voxwell.black-box." +
                                               std::to_string(::getpid()) + "</string>");
    const std::string secondCall =
        R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"list_recordings","arguments":{}}})";

    HelperProcess helper(helperPath, {}, sandbox, nothingListens());
    helper.write(initialize + "\n");
    // Taking the initialize reply off the pipe first makes the next line read the answer to the
    // tool call.
    ASSERT_TRUE(helper.readLine(10s));
    helper.write(toolCall + "\n");
    EXPECT_EQ(helper.readLine(20s), toolError(BridgeMessages::didNotStart));
    helper.write(secondCall + "\n");
    EXPECT_EQ(helper.readLine(20s), toolError(BridgeMessages::notOpen, "6"));
    const auto result = helper.wait(10s);
    EXPECT_EQ(result.status, 0);
    // Two calls were made but one launch is logged: the second call was answered as not open
    // without another attempt.
    EXPECT_EQ(result.err, "voxwell-mcp: launching Voxwell\nvoxwell-mcp: launch failed\n");
}

// The first run commits and reveals, and the fake answers "pending", its default. The later runs
// load the saved identity and go straight to a signed POST /mcp, which is answered with a 403
// while the decision is open and with the tool result once it is made.
TEST_F(HelperBlackBoxTest, InteractivePairingAcrossThreeRuns) {
    FakeApp app;
    const auto first = run({}, initialize + "\n" + toolCall + "\n", to(app));
    const auto clients = app.clients();
    ASSERT_EQ(clients.size(), 1u);
    const std::string clientID = clients.begin()->first;
    const std::string code = app.confirmationCodeOf(clientID);
    EXPECT_EQ(linesOf(first.out).back(), toolError(BridgeMessages::permissionNeeded(code)));
    EXPECT_NE(first.err.find("voxwell-mcp: asked Voxwell for permission: pending\n"), std::string::npos);
    EXPECT_EQ(identityFile().member("client_name")->stringValue(), "Claude Code");
    // The field is absent, not false, until the app has accepted a call; the third run is the one
    // that adds it.
    EXPECT_EQ(identityFile().member("verified"), nullptr);

    const auto second = run({}, initialize + "\n" + toolCall + "\n", to(app));
    EXPECT_EQ(linesOf(second.out).back(), toolError(BridgeMessages::stillWaiting(code)));

    // This changes the app's side alone. The helper learns of the decision from the reply to its
    // next call.
    app.decideAll(FakeApp::Verdict::allowed);
    const auto third = run({}, initialize + "\n" + toolCall + "\n", to(app));
    EXPECT_EQ(linesOf(third.out).back(), fromTheApp);
    EXPECT_EQ(identityFile().member("verified")->boolValue(), true);
    EXPECT_EQ(identityFile().member("client_id")->stringValue(), clientID);
    // One commit and one reveal in all three runs.
    EXPECT_EQ(app.pairRequests(), 2u);
}

// A path from the environment keeps its bytes: a state folder whose name is not UTF-8 is the one
// written, not a look-alike with U+FFFD in its name.
TEST_F(HelperBlackBoxTest, AStateFolderNamedInAnyBytesIsTheOneWritten) {
    FakeApp app;
    // The byte 0xFF does not occur in valid UTF-8, so converting the name to text and back could
    // not preserve it.
    const fs::path state = sandbox.root() / "state\xff";
    HelperProcess::Environment environment = to(app);
    environment["VOXWELL_MCP_STATE_DIR"] = state.string();
    run({}, initialize + "\n" + toolCall + "\n", environment);
    EXPECT_TRUE(fs::is_directory(state));
    EXPECT_FALSE(fs::exists(sandbox.root() / "state\uFFFD"));
}

TEST_F(HelperBlackBoxTest, EveryReplyFaultHasItsText) {
    FakeApp app;
    // Pairing has to come first, since a call reaches the scripted faults on /mcp only with a
    // pairing to sign it.
    pairAllowed(app);
    struct Case {
        FakeApp::Fault fault;
        std::string text;
    };
    // unauthorized and unknownClient are both a 401 and differ in the X-Voxwell-Pairing header
    // alone, yet each has its own text. emptyBody is correctly signed, so it is reported as an
    // HTTP error with status 200 and not as an impostor.
    const Case cases[] = {
        {FakeApp::Fault::badMAC, std::string(BridgeMessages::impostor)},
        {FakeApp::Fault::oversized, std::string(BridgeMessages::impostor)},
        {FakeApp::Fault::emptyBody, BridgeMessages::httpErrorText(200)},
        {FakeApp::Fault::unauthorized, std::string(BridgeMessages::notAccepted)},
        {FakeApp::Fault::unknownClient, std::string(BridgeMessages::unproven)},
        {FakeApp::Fault::notServing, std::string(BridgeMessages::notSharing)},
        {FakeApp::Fault::serverError, BridgeMessages::httpErrorText(500)},
    };
    // One process goes through all the cases, which also shows that no fault ends it or spoils the
    // next call. The final call without a fault proves that the pairing outlived them,
    // unknownClient included.
    HelperProcess helper(VOXWELL_MCP_EXE, {}, sandbox, to(app));
    helper.write(initialize + "\n");
    ASSERT_TRUE(helper.readLine(10s));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        app.setFault(c.fault);
        helper.write(toolCall + "\n");
        EXPECT_EQ(helper.readLine(20s), toolError(c.text));
    }
    app.setFault(FakeApp::Fault::none);
    helper.write(toolCall + "\n");
    EXPECT_EQ(helper.readLine(10s), fromTheApp);
    EXPECT_EQ(helper.wait(10s).status, 0);
}

// The steps build on each other: the sandbox keeps the identity and the ticket markers, and the
// fake keeps its clients. Moving a step changes the marker and request counts expected after it.
TEST_F(HelperBlackBoxTest, PairCommandOutcomes) {
    FakeApp app;
    const std::string ticket = mcp::PairingCrypto::newTicket();
    const std::vector<std::string> pair = {"pair", "--client", "claude-code", "--ticket", ticket};

    // Nothing listens: not open, and the ticket stays good.
    auto result = run(pair, "", nothingListens());
    EXPECT_EQ(result.out, BridgeMessages::setupText(mcp::SetupOutcome::notOpen, "Claude Code") + "\n");
    EXPECT_TRUE(ticketMarkers().empty());

    // The app is told of the ticket only now, after the run that could not reach it. That run left
    // no marker, so the same ticket can still be redeemed.
    app.setTicket(ticket);
    result = run(pair, "", to(app));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Voxwell: Claude Code can now read your transcripts.\n");
    EXPECT_NE(result.err.find("voxwell-mcp: set up with Voxwell: allowed\n"), std::string::npos);
    EXPECT_EQ(identityFile().member("verified")->boolValue(), true);
    EXPECT_EQ(ticketMarkers().size(), 1u);

    // Run again: the pairing answers the ping, and nothing goes to /pair.
    const auto pairRequests = app.pairRequests();
    result = run(pair, "", to(app));
    EXPECT_EQ(result.out, "Voxwell: Claude Code is already allowed to read your transcripts.\n");
    EXPECT_EQ(app.pairRequests(), pairRequests);

    // Another Claude app with the spent ticket: expired, without any exchange.
    result = run({"pair", "--client", "claude-desktop", "--ticket", ticket}, "", to(app));
    EXPECT_EQ(result.out, BridgeMessages::setupText(mcp::SetupOutcome::expired, "Claude Desktop") + "\n");
    // The unchanged count shows that the helper refused the spent ticket by itself, without asking
    // the app.
    EXPECT_EQ(app.pairRequests(), pairRequests);

    // A fresh ticket that the app says is no longer good.
    const std::string stale = mcp::PairingCrypto::newTicket();
    app.setTicket(stale, FakeApp::TicketAnswer::expired);
    result = run({"pair", "--client", "Other", "--ticket", stale}, "", to(app));
    EXPECT_EQ(result.out, BridgeMessages::setupText(mcp::SetupOutcome::expired, "Other") + "\n");
    // The count rises from 1 to 2: a ticket the app calls expired is marked as spent too.
    EXPECT_EQ(ticketMarkers().size(), 2u);

    // A forged answer never pairs.
    const std::string forged = mcp::PairingCrypto::newTicket();
    // The fake records this client as allowed, so the failure below comes from the helper checking
    // the app's proof.
    app.setTicket(forged, FakeApp::TicketAnswer::wrongProof);
    result = run({"pair", "--client", "Forged", "--ticket", forged}, "", to(app));
    EXPECT_EQ(result.out, BridgeMessages::setupText(mcp::SetupOutcome::failed, "Forged") + "\n");
    EXPECT_NE(result.err.find("voxwell-mcp: a setup answer did not verify\n"), std::string::npos);
    // Still 2, so a ticket whose answer did not verify gets no marker.
    EXPECT_EQ(ticketMarkers().size(), 2u);
}

TEST_F(HelperBlackBoxTest, TicketInServeModeIsRedeemedBeforeTheCall) {
    FakeApp app;
    const std::string ticket = mcp::PairingCrypto::newTicket();
    app.setTicket(ticket);
    // The fake would answer a reveal without a ticket as pending, so the tool result can only come
    // from redeeming the ticket. The two /pair requests are the commit and the reveal that carries
    // the proof.
    const auto result = run({"--ticket", ticket}, initialize + "\n" + toolCall + "\n", to(app));
    EXPECT_EQ(linesOf(result.out).back(), fromTheApp);
    EXPECT_EQ(app.pairRequests(), 2u);
    EXPECT_EQ(identityFile().member("verified")->boolValue(), true);
    EXPECT_EQ(ticketMarkers().size(), 1u);
}

TEST_F(HelperBlackBoxTest, EndOfInputWhileACallHangsEndsAfterTheDrain) {
    FakeApp app;
    pairAllowed(app);
    // Set after pairing, because pairAllowed() needs a normal reply to its own call.
    app.setFault(FakeApp::Fault::hang);
    const auto result = run({}, initialize + "\n" + toolCall + "\n", to(app), 25s);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.killed);
    // The lower bound shows that the helper gives the open call time to finish. The upper bound
    // shows that it gives up long before the fake's 60 second delay is over.
    EXPECT_GE(result.elapsed, 4500ms);
    EXPECT_LT(result.elapsed, 15s);
}

TEST_F(HelperBlackBoxTest, ClosedOutputEndsTheHelperQuietly) {
    HelperProcess helper(VOXWELL_MCP_EXE, {}, sandbox, nothingListens());
    helper.closeOutput();
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
    // The pause gives the helper time to answer into the closed pipe. The loop ends early when
    // write() reports failure, which is expected once the helper has exited.
    for (int i = 0; i < 4 && helper.write(initialize + "\n" + ping); ++i) std::this_thread::sleep_for(50ms);
    const auto result = helper.wait(10s, false);
    // Writing to a pipe nobody reads raises SIGPIPE, which ends a process by default. No signal
    // together with status 0 means the helper handled the failed write and left by itself.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.killed);
}

}  // namespace
}  // namespace voxwell::test
