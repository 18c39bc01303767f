/*
 * Exercises the sending side of StdioBridge against a fake transport, then the step that turns an
 * app reply into a JSON-RPC line. In the first group each test scripts replies per port, calls
 * sendToApp and compares the result, the ports called and the remembered good port. The replies
 * from several ports collapse into one SendResult, so much of the checking is about which reply
 * outranks which. The second group needs no bridge: it hands AppReply values and a paired or
 * unpaired identity to replyForAppReply and compares the exact text that comes out.
 */
#include "VoxwellMCP/helper/StdioBridge.h"

#include "FakeAppTransport.h"
#include "TransportPrinters.h"
#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellJSON/JSONValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace voxwell::mcp {

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SendResult and outside the anonymous one below. Text is cut to 60 bytes to keep failure
// output short.
inline void PrintTo(const SendResult& result, std::ostream* out) {
    // Indexed by the numeric value of the kind, so the order must follow the enumerators of
    // SendResult::Kind, and a new kind needs its name added here.
    static const char* const names[] = {"reply", "text", "unproven", "unreachable"};
    *out << names[static_cast<int>(result.kind())];
    if (result.kind() == SendResult::Kind::reply) {
        *out << "(";
        // Resolves to the AppReply overload from TransportPrinters.h, so a reply prints with its
        // own details inside the brackets.
        PrintTo(result.appReply(), out);
        *out << ")";
    } else if (!result.text().empty()) {
        *out << "(" << result.text().substr(0, 60) << "…)";
    }
}

namespace {

using namespace std::chrono_literals;
using test::FakeAppTransport;
using test::FakeLauncher;

// Listed in the order in which the bridge tries them when it is given no ports; the expectations
// on call order below depend on it.
constexpr std::uint16_t first = 41873, second = 44729, third = 47461;

class StdioBridgeSendTest : public ::testing::Test {
protected:
    // Not owned: the bridge holds the fake, and this pointer is valid only while the bridge from
    // the latest makeBridge call lives.
    FakeAppTransport* transport = nullptr;
    std::string line = R"({"jsonrpc":"2.0","id":7,"method":"tools/call"})";
    // The tests here compare results and routing, so the key and pairing texts need not be well
    // formed.
    ClientCredentials credentials{randomToken(16), "key", "pairing", {}};

    // An empty port list leaves the bridge with its three well-known ports, while a filled one
    // replaces them. Each call builds a new fake and redirects the transport member to it, so
    // scripts have to be set after this call.
    std::unique_ptr<StdioBridge> makeBridge(std::vector<std::uint16_t> ports = {},
                                            StdioBridge::Durations durations = quick()) {
        auto fake = std::make_unique<FakeAppTransport>();
        // Taken before the move below, which leaves the local pointer null.
        transport = fake.get();
        // The sending road never touches the state folder; a path that cannot exist says so.
        return std::make_unique<StdioBridge>(std::move(fake), std::make_unique<FakeLauncher>(),
                                             HelperIdentityStore("/nonexistent/voxwell-test"),
                                             std::move(ports), "1.0", durations, std::nullopt, std::nullopt);
    }
    // A 5 ms wait without jitter keeps the tests that lose a connection fast and their timing
    // predictable.
    static StdioBridge::Durations quick() {
        StdioBridge::Durations durations;
        durations.lostRetryDelay = 5ms;
        durations.lostRetryJitter = 0ms;
        return durations;
    }
};

TEST_F(StdioBridgeSendTest, TriesTheWellKnownPortsThenStartsWithTheLastGoodOne) {
    auto bridge = makeBridge();
    EXPECT_EQ(bridge->ports(), (std::vector<std::uint16_t>{first, second, third}));
    EXPECT_EQ(bridge->orderedPorts(), (std::vector<std::uint16_t>{first, second, third}));

    // Ports without a script count as refused, so the first two are passed over before the third
    // replies. The port that answered then moves to the front and the others keep their order:
    // first, second, third becomes third, first, second.
    transport->script(third, {AppReply::message("{}")});
    EXPECT_EQ(bridge->sendToApp(line, credentials), SendResult::reply(AppReply::message("{}")));
    EXPECT_EQ(transport->calledPorts(), (std::vector<std::uint16_t>{first, second, third}));
    EXPECT_EQ(bridge->lastGoodPort(), third);
    EXPECT_EQ(bridge->orderedPorts(), (std::vector<std::uint16_t>{third, first, second}));

    // The line and the negotiated version reach the transport unchanged.
    const auto calls = transport->calls();
    EXPECT_EQ(calls.back().body, line);
    // No initialize line was handled in this test, so this is the version the bridge sends without
    // one.
    EXPECT_EQ(calls.back().protocolVersion, "2025-11-25");
}

TEST_F(StdioBridgeSendTest, AnOverridePortIsTheOnlyOneTried) {
    auto bridge = makeBridge({5000});
    // Port 5000 has no script and so refuses. The bridge does not fall back to the well-known
    // ports, which leaves nothing reachable.
    EXPECT_EQ(bridge->sendToApp(line, credentials), SendResult::unreachable());
    EXPECT_EQ(transport->calledPorts(), (std::vector<std::uint16_t>{5000}));
}

TEST_F(StdioBridgeSendTest, RetriesABrokenConnectionOnceAfterTheDelayAndJitter) {
    StdioBridge::Durations durations = quick();
    durations.lostRetryDelay = 40ms;
    durations.lostRetryJitter = 30ms;
    auto bridge = makeBridge({}, durations);
    // Replies are used up in order per port: the first call loses the connection, and the retry on
    // the same port gets the message.
    transport->script(first, {AppReply::connectionLost(), AppReply::message("{}")});
    EXPECT_EQ(bridge->sendToApp(line, credentials), SendResult::reply(AppReply::message("{}")));
    EXPECT_EQ(bridge->lastGoodPort(), first);
    const auto calls = transport->calls();
    ASSERT_EQ(calls.size(), 2u);
    // Measured between the time stamps the fake took on each call, so work before the first call
    // does not count.
    const auto waited = calls[1].at - calls[0].at;
    // The jitter adds to the delay and never shortens it. With a 40 ms delay and up to 30 ms of
    // jitter the wait lies between 40 and 70 ms, and the upper bound of 270 ms leaves 200 ms for a
    // loaded machine.
    EXPECT_GE(waited, 40ms);
    EXPECT_LT(waited, 40ms + 30ms + 200ms);  // timer slack aside
}

TEST_F(StdioBridgeSendTest, ACancelledRequestStillTriesEveryPortAndTheRetry) {
    StdioBridge::Durations durations = quick();
    durations.lostRetryDelay = 10s;  // the stop request must cut this wait short
    auto bridge = makeBridge({}, durations);
    transport->script(first, {AppReply::connectionLost(), AppReply::connectionLost()});
    std::stop_source stop;
    // Requested before sendToApp starts, so the token is already stopped on the first call and
    // during the wait before the retry.
    stop.request_stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bridge->sendToApp(line, credentials, stop.get_token()),
              SendResult::text(std::string(BridgeMessages::connectionLost)));
    // Half of the 10 s delay: passing shows that the wait was cut short, while the port list below
    // shows that the retry itself was still made.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(transport->calledPorts(), (std::vector<std::uint16_t>{first, first, second, third}));
    // The token is handed on to the transport, which saw the stop on its very first call.
    EXPECT_TRUE(transport->calls().front().stopRequested);
}

// Read together, the cases fix this order: a usable reply, then not serving, timed out, unknown
// client, connection lost, impostor, and last unauthorized or an HTTP error. Refusals decide the
// result only when no port gave anything else.
TEST_F(StdioBridgeSendTest, PicksTheOneTextByItsFixedPriority) {
    using R = AppReply;
    const auto text = [](std::string_view t) { return SendResult::text(std::string(t)); };
    struct Case {
        const char* name;
        // Replies for each port in calling order. An empty list means the port refuses; a second
        // entry is what the retry after a lost connection gets.
        std::vector<AppReply> firstPort, secondPort, thirdPort;
        SendResult expected;
        // One call per port tried, plus one for a retry: a port lost twice and two refusals make
        // 4.
        std::size_t calls;
    };
    // The retry's answer replaces the first one, so lost and then refused counts as refused. An
    // unknown client gives the separate unproven kind when the other ports only refused or were
    // impostors. Beside an HTTP error, an unauthorized reply or a lost connection, the same
    // wording comes back as plain text, which is a different SendResult.
    const std::vector<Case> cases = {
        {"all refused", {}, {}, {}, SendResult::unreachable(), 3},
        {"lost twice, then refused",
         {R::connectionLost(), R::connectionLost()},
         {},
         {},
         text(BridgeMessages::connectionLost),
         4},
        {"lost, then refused on the retry: every port refused",
         {R::connectionLost(), R::refused()},
         {},
         {},
         SendResult::unreachable(),
         4},
        {"refused, refused, not serving", {}, {}, {R::notServing()}, text(BridgeMessages::notSharing), 3},
        {"timed out and not serving",
         {R::timedOut()},
         {R::notServing()},
         {},
         text(BridgeMessages::notSharing),
         3},
        {"timed out and unknown client",
         {R::timedOut()},
         {R::unknownClient()},
         {},
         text(BridgeMessages::timedOut),
         3},
        {"unknown client alone",
         {R::unknownClient()},
         {},
         {},
         SendResult::unproven(std::string(BridgeMessages::unproven)),
         3},
        {"unknown client and impostor",
         {R::unknownClient()},
         {R::impostor()},
         {},
         SendResult::unproven(std::string(BridgeMessages::unproven)),
         3},
        {"unknown client and an HTTP error",
         {R::unknownClient()},
         {R::httpError(500)},
         {},
         text(BridgeMessages::unproven),
         3},
        {"unknown client and unauthorized",
         {R::unauthorized()},
         {R::unknownClient()},
         {},
         text(BridgeMessages::unproven),
         3},
        {"unknown client and a lost connection",
         {R::unknownClient()},
         {},
         {R::connectionLost(), R::connectionLost()},
         text(BridgeMessages::unproven),
         4},
        {"lost beats impostor",
         {R::impostor()},
         {R::connectionLost(), R::connectionLost()},
         {},
         text(BridgeMessages::connectionLost),
         4},
        {"impostor beats an HTTP error",
         {R::impostor()},
         {R::httpError(500)},
         {},
         text(BridgeMessages::impostor),
         3},
        {"impostor beats unauthorized",
         {R::unauthorized()},
         {R::impostor()},
         {},
         text(BridgeMessages::impostor),
         3},
        {"unauthorized", {R::unauthorized()}, {}, {}, text(BridgeMessages::notAccepted), 3},
        {"the last HTTP error counts",
         {R::httpError(500)},
         {},
         {R::httpError(404)},
         SendResult::text(BridgeMessages::httpErrorText(404)),
         3},
        {"a transport code",
         {R::httpError(-43)},
         {},
         {},
         SendResult::text(BridgeMessages::httpErrorText(-43)),
         3},
        {"pairing denied ends at the first port",
         {R::pairing(PairingState::denied)},
         {R::message("{}")},
         {},
         SendResult::reply(R::pairing(PairingState::denied)),
         1},
        {"a success after failures wins",
         {R::impostor()},
         {R::accepted()},
         {},
         SendResult::reply(R::accepted()),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bridge per case, because a good port remembered from an earlier case would change
        // the order of the calls.
        auto bridge = makeBridge();
        transport->script(first, c.firstPort);
        transport->script(second, c.secondPort);
        transport->script(third, c.thirdPort);
        EXPECT_EQ(bridge->sendToApp(line, credentials), c.expected);
        EXPECT_EQ(transport->calls().size(), c.calls);
        // A denied pairing is a reply as well, so its port is remembered, while text, unproven and
        // unreachable results leave the last good port empty.
        const bool success = c.expected.kind() == SendResult::Kind::reply;
        EXPECT_EQ(bridge->lastGoodPort().has_value(), success);
    }
}

// ---- replies ----

class ReplyForAppReplyTest : public ::testing::Test {
protected:
    HelperIdentity unpaired = HelperIdentityStore::create("Claude");
    // Must equal the id that toolError writes into the expected lines.
    RPCID id = 7;

    // Builds the expected line through JSONValue and not through toolErrorLine, so a mistake in
    // that function cannot hide in the expectation.
    static std::string toolError(std::string_view text) {
        return JSONValue::object(
                   {{"id", 7},
                    {"jsonrpc", "2.0"},
                    {"result", JSONValue::object({{"content", JSONValue::array({JSONValue::object(
                                                                  {{"type", "text"}, {"text", text}})})},
                                                  {"isError", true}})}})
            .encoded();
    }
};

TEST_F(ReplyForAppReplyTest, TurnsEachAppReplyIntoItsLine) {
    const auto paired = HelperIdentityStore::withPairing(
        unpaired, *PairingCrypto::derivedPublicKey(PairingCrypto::newPrivateKey()), randomToken(16),
        randomToken(16));
    // Both optionals are dereferenced in the table below, so the test has to stop here if either
    // one is empty.
    ASSERT_TRUE(paired);
    const auto code = HelperIdentityStore::confirmationCode(*paired);
    ASSERT_TRUE(code);
    struct Case {
        const char* name;
        AppReply reply;
        HelperIdentity identity;
        // No value means that no line is to be written, as for a message the app merely accepted.
        std::optional<std::string> expected;
    };
    // A line feed between JSON tokens is removed and the message kept, but a text that is cut off
    // cannot become one line and turns into the tool error for status 200. A pending pairing shows
    // its confirmation code only if the identity has a pairing to derive it from. Replies without
    // a text of their own, such as impostor, share the one for an unknown pairing.
    const std::vector<Case> cases = {
        {"one-line message", AppReply::message(R"({"id":7,"result":{}})"), unpaired,
         R"({"id":7,"result":{}})"},
        {"message with a line feed", AppReply::message("{\"id\":7,\n\"result\":{}}"), unpaired,
         R"({"id":7,"result":{}})"},
        {"message that cannot be one line", AppReply::message("{\"id\":7,\n"), unpaired,
         toolError(BridgeMessages::httpErrorText(200))},
        {"accepted", AppReply::accepted(), unpaired, std::nullopt},
        {"pending with a code", AppReply::pairing(PairingState::pending), *paired,
         toolError(BridgeMessages::stillWaiting(*code))},
        {"pending without a pairing", AppReply::pairing(PairingState::pending), unpaired,
         toolError(BridgeMessages::stillWaiting(""))},
        {"denied", AppReply::pairing(PairingState::denied), unpaired, toolError(BridgeMessages::denied)},
        {"unknown", AppReply::pairing(PairingState::unknown), unpaired,
         toolError(BridgeMessages::notAccepted)},
        {"any other case", AppReply::impostor(), unpaired, toolError(BridgeMessages::notAccepted)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyForAppReply(c.reply, id, c.identity), c.expected);
    }
}

// The failure travels in the result member with isError set, not as a JSON-RPC error. The second
// check writes out the whole line and uses a text id, which has to come back quoted.
TEST_F(ReplyForAppReplyTest, AToolErrorIsASuccessfulResultMarkedAsAnError) {
    EXPECT_EQ(toolErrorLine(BridgeMessages::notOpen, id), toolError(BridgeMessages::notOpen));
    EXPECT_EQ(
        StdioBridge::Outcome::toolError("x", RPCID("a")),
        StdioBridge::Outcome::answer(
            R"({"id":"a","jsonrpc":"2.0","result":{"content":[{"text":"x","type":"text"}],"isError":true}})"));
}

}  // namespace
}  // namespace voxwell::mcp
