/*
 * Feeds JSON-RPC lines to a StdioBridge, first straight through handle and then through runStdio
 * over two pipes. The first tests cover what the bridge settles itself: initialize, ping,
 * malformed lines, notifications and a spent ticket. In the loop tests a line goes in at input[1],
 * the loop reads it at input[0], and replies come back from output[1] to output[0]. The pipe ends
 * are shared between the tests, the helper threads and TearDown, so an end that has been closed is
 * set to -1.
 */
#include "BridgeFixture.h"

#include "VoxwellMCP/helper/RunStdio.h"

#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <future>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace voxwell::mcp::test {
namespace {

using namespace std::chrono_literals;

std::string initializeWith(const std::string& params) {
    return R"({"jsonrpc":"2.0","id":1,"method":"initialize")" + (params.empty() ? "" : ",\"params\":" + params) + "}";
}

class StdioBridgeHandleTest : public BridgeFixture {};

TEST_F(StdioBridgeHandleTest, InitializeSetsTheProtocolVersionAndTheClientName) {
    struct Case {
        std::string params;
        std::string version;
        std::string name;
    };
    // A version that is not accepted, or is not a string, is answered with 2025-11-25, and a
    // missing client name becomes "Claude".
    const Case cases[] = {
        {R"({"protocolVersion":"2025-06-18","clientInfo":{"name":"claude-code"}})", "2025-06-18", "Claude Code"},
        {R"({"protocolVersion":"2024-11-05","clientInfo":{"name":"claude-ai"}})", "2025-11-25", "Claude Desktop"},
        {R"({"protocolVersion":20250618})", "2025-11-25", "Claude"},
        {"", "2025-11-25", "Claude"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        // The last argument leaves the bridge without a fixed client name, so initialize may set
        // it.
        auto bridge = makeBridge(std::nullopt, {}, quick(), std::nullopt);
        // An earlier initialize puts in other values first. If the second one only filled gaps,
        // the rows without params would still show 2025-06-18 and "Before".
        bridge->handle(initializeWith(R"({"protocolVersion":"2025-06-18","clientInfo":{"name":"Before"}})"));
        const auto reply = bridge->handle(initializeWith(c.params));
        ASSERT_TRUE(reply);
        EXPECT_EQ(JSONValue::parse(*reply).member("result")->member("protocolVersion")->stringValue(), c.version);
        EXPECT_EQ(bridge->protocolVersion(), c.version);
        EXPECT_EQ(bridge->clientName(), c.name);
    }
    // A --client name stays.
    auto bridge = makeBridge();
    bridge->handle(initializeWith(R"({"clientInfo":{"name":"claude-ai"}})"));
    EXPECT_EQ(bridge->clientName(), "Claude Code");
}

TEST_F(StdioBridgeHandleTest, LinesAnsweredLocally) {
    auto bridge = makeBridge();
    struct Case {
        std::string line;
        std::optional<std::string> reply;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {" \t\r\n ", std::nullopt},
        {"{", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
        {"[]", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":3,"result":{}})", std::nullopt},
        // A notification is not forwarded, whatever its method.
        {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"list_recordings"}})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":0,"method":"ping"})", R"({"id":0,"jsonrpc":"2.0","result":{}})"},
        {R"({"jsonrpc":"2.0","id":"a","method":"resources/list"})",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":"a","jsonrpc":"2.0"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(bridge->handle(c.line), c.reply);
    }
    // Neither the tools/call notification nor any other row may have reached the app.
    EXPECT_TRUE(transport->sends().empty());
    EXPECT_TRUE(transport->commits().empty());
}

TEST_F(StdioBridgeHandleTest, ASpentTicketStartsNoRedemption) {
    const std::string ticket = PairingCrypto::newTicket();
    store().ensureDirectory();
    // The ticket must be marked before the bridge is made, and the mark needs the state directory
    // to exist.
    store().markTicketSpent(ticket);
    auto bridge = makeBridge(ticket);
    bridge->handle(initializeWith("{}"));
    // A commit sent in the background after handle returns gets 50 ms to show up before the check.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(transport->commits().empty());
}

// The serve loop over pipes, with short limits.
class RunStdioTest : public BridgeFixture {
protected:
    // -1 means closed or not opened yet. Closing a number twice could hit a descriptor that
    // another thread has been given since.
    int input[2]{-1, -1};
    int output[2]{-1, -1};
    std::atomic<int> closedCalls = 0;

    void SetUp() override {
        BridgeFixture::SetUp();
        // By default a write to a pipe without a reader kills the process. With the signal ignored
        // the write fails with EPIPE instead, which AClosedOutputRunsTheActionOnce depends on.
        std::signal(SIGPIPE, SIG_IGN);
        // O_CLOEXEC keeps the ends out of started programs, where an inherited write end would
        // hold back the end of input.
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    }
    void TearDown() override {
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0) ::close(fd);
        BridgeFixture::TearDown();
    }

    /// Runs the loop over `text` as the whole input; gives the output and the time the loop took.
    std::pair<std::string, std::chrono::steady_clock::duration> serve(StdioBridge& bridge, const std::string& text,
                                                                       ServeLoopOptions options = {}) {
        // Reads while the loop runs, since a pipe holds a limited amount and a full one would
        // block the loop's writes. It ends when output[1] is closed, which happens after the loop
        // has returned.
        auto reader = std::async(std::launch::async, [this] {
            std::string out;
            char buffer[4096];
            for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
            return out;
        });
        // Closing the write end is what gives the loop its end of input. The thread uses `text` by
        // reference and changes input[1], so it is waited for before serve returns.
        auto writer = std::async(std::launch::async, [this, &text] {
            (void)::write(input[1], text.data(), text.size());
            ::close(input[1]);
            input[1] = -1;
        });
        const auto start = std::chrono::steady_clock::now();
        ::testing::internal::CaptureStderr();
        runStdio(bridge, input[0], output[1], [this] { ++closedCalls; }, options);
        (void)::testing::internal::GetCapturedStderr();
        const auto took = std::chrono::steady_clock::now() - start;
        writer.get();
        ::close(output[1]);
        // The close has to come before reader.get(), which otherwise would wait for an end of
        // output that never comes.
        output[1] = -1;
        return {reader.get(), took};
    }
};

TEST_F(RunStdioTest, RepliesGoOutAsTheyAreReadyAndInitializeFirst) {
    storePaired(true);
    auto bridge = makeBridge();
    // The 100 ms hold the app's answer back, so the call on the first line finishes after the
    // three lines behind it.
    transport->onSend = [&](const auto&) {
        std::this_thread::sleep_for(100ms);
        return AppReply::message(appAnswer);
    };
    const auto [out, took] = serve(*bridge, line + "\n" + initializeWith("{}") + "\n" +
                                                R"({"jsonrpc":"2.0","id":2,"method":"ping"})" + "\n" +
                                                R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    const auto first = out.find(R"({"id":1,)");
    const auto ping = out.find(R"({"id":2,"jsonrpc":"2.0","result":{}})");
    const auto last = out.find(R"({"id":3,"jsonrpc":"2.0","result":{}})");
    const auto call = out.find(appAnswer);
    ASSERT_NE(call, std::string::npos) << out;
    // A reply that is not found gives npos, the largest value, and fails one of these comparisons.
    // Only `call` stands on the right throughout, hence its own check above. The order of the two
    // pings between themselves is left open.
    EXPECT_LT(first, ping);
    EXPECT_LT(ping, call);
    EXPECT_LT(last, call);
    // The last ping had no newline after it, yet it counts as a line and is answered.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
}

TEST_F(RunStdioTest, OverlongLinesAreRefusedAndReadingGoesOn) {
    auto bridge = makeBridge();
    ServeLoopOptions options;
    options.maxLine = 40;
    const std::string fits = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";  // 40 bytes
    ASSERT_EQ(fits.size(), 40u);
    // Without their newlines the three lines are 41, 41 and 40 bytes long, so two are refused and
    // the last is answered.
    const auto [out, took] = serve(*bridge, fits + "\r\n" + fits + " \n" + fits + "\n", options);
    // The carriage return counts towards the limit before it is dropped. Replies come in the order
    // their tasks end, so they are compared sorted.
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string reply; std::getline(stream, reply);) lines.push_back(reply);
    std::sort(lines.begin(), lines.end());
    const std::string refused = R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})";
    EXPECT_EQ(lines, (std::vector<std::string>{refused, refused, R"({"id":1,"jsonrpc":"2.0","result":{}})"}));
}

TEST_F(RunStdioTest, TheDrainStopsACallThatHangs) {
    storePaired(true);
    auto bridge = makeBridge();
    // Hangs until the bridge passes on a stop, which here can only come from the drain limit.
    transport->onSend = [](const HandlerTransport::Sent& sent) {
        while (!sent.stop.stop_requested()) std::this_thread::sleep_for(1ms);
        return AppReply::timedOut();
    };
    ServeLoopOptions options;
    options.drain = 150ms;
    const auto [out, took] = serve(*bridge, line + "\n", options);
    // The lower bound shows that the call was given its 150 ms after the input ended, the upper
    // one that the loop did not go on waiting.
    EXPECT_GE(took, 150ms);
    EXPECT_LT(took, 2s);
    // The stopped call still answers, and its answer is written.
    EXPECT_EQ(out, toolError(BridgeMessages::timedOut) + "\n");
}

TEST_F(RunStdioTest, NoInputReturnsAtOnce) {
    auto bridge = makeBridge();
    const auto [out, took] = serve(*bridge, "");
    EXPECT_EQ(out, "");
    EXPECT_LT(took, 1s);
}

TEST_F(RunStdioTest, AClosedOutputRunsTheActionOnce) {
    // With the only read end gone, writing a reply fails.
    auto bridge = makeBridge();
    ::close(output[0]);
    output[0] = -1;
    std::string pings;
    // Five short lines fit in the pipe's buffer, so they can be written before the loop starts
    // reading.
    for (int i = 0; i < 5; ++i) pings += R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
    ::write(input[1], pings.data(), pings.size());
    ::close(input[1]);
    input[1] = -1;
    // Called directly, because serve would read from the end closed above. Five replies are due,
    // but the action runs for the first failure only.
    runStdio(*bridge, input[0], output[1], [this] { ++closedCalls; });
    EXPECT_EQ(closedCalls, 1);
}

}  // namespace
}  // namespace voxwell::mcp::test
