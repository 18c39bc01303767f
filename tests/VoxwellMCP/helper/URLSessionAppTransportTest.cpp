/*
 * Runs URLSessionAppTransport against a scripted HTTP server on the loopback interface and checks
 * both directions: the exact requests it sends, and how each outcome maps to an AppReply or
 * PairReply. For the signed endpoint, a responder reads the nonce from the request's Authorization
 * header and computes the reply's MAC from it, so a valid reply belongs to one request. Replies on
 * the pairing endpoint carry no MAC and are judged by their status and the strict shape of their
 * JSON. Server replies have to be queued or a responder set before the transport call, since that
 * call blocks until the exchange ends.
 */
#include "VoxwellMCP/helper/URLSessionAppTransport.h"

#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "platform/Instant.h"
#include "support/ScriptedHTTPServer.h"
#include "TransportPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace voxwell::mcp {
namespace {

using namespace std::chrono_literals;
using test::ReceivedRequest;
using test::ScriptedHTTPServer;
using test::ScriptedReply;

// 2 * 1024 * 1024 bytes, handed to the transport as the largest reply body it may accept on the
// signed endpoint.
constexpr std::int64_t mcpCap = 2'097'152;

// The session key is one byte repeated, so different arguments give different keys: the tests sign
// with 7 and use 8 as the wrong key. The client id and public key are new on each call.
ClientCredentials makeCredentials(std::uint8_t keyByte) {
    ClientCredentials credentials;
    credentials.clientID = randomToken(16);
    credentials.publicKey = *PairingCrypto::derivedPublicKey(PairingCrypto::newPrivateKey());
    credentials.pairing = PairingCrypto::digest("pairing");
    credentials.key.fill(keyByte);
    return credentials;
}

// Gives an empty text when the header is absent or does not parse.
std::string nonceOf(const ReceivedRequest& request) {
    const auto fields = MessageAuth::parseAuthorization(request.header("Authorization"));
    return fields ? fields->nonce : std::string();
}

// A reply carrying the MAC the app would put on it (or a chosen MAC header value).
ScriptedReply appReply(const ReceivedRequest& request, int status, std::string body, const SessionKey& key) {
    // The body is not moved, because the MAC below is computed over it.
    ScriptedReply reply = ScriptedReply::withStatus(status, body);
    // The MAC covers the status, the body and the request's nonce, so changing one of them
    // afterwards makes the reply invalid.
    reply.headers.emplace_back("X-Voxwell-MAC",
                               MessageAuth::responseMAC(status, body, nonceOf(request), key));
    return reply;
}

class URLSessionAppTransportTest : public ::testing::Test {
protected:
    ScriptedHTTPServer server;
    // The 5 s limit only keeps a stuck exchange from hanging the run; the timeout test builds a
    // transport with a shorter one.
    URLSessionAppTransport transport{mcpCap, 5s};
    ClientCredentials credentials = makeCredentials(7);

    // Fixes the protocol version and sends to the scripted server, for tests that care only about
    // the reply.
    AppReply send(std::string_view body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call"})") {
        return transport.send(body, "2025-11-25", server.port(), credentials);
    }
};

TEST_F(URLSessionAppTransportTest, SendsTheSignedLineWithExactlyItsHeaders) {
    // Holds a slash, an escaped quote, a backslash and a letter outside ASCII, so parsing and
    // encoding the line again on the way would be likely to show as changed bytes.
    const std::string line = R"({"id":1,"method":"tools/call","params":{"a/b":"é\"\\"}})";
    server.setResponder([&](const ReceivedRequest& r) { return appReply(r, 200, "{}", credentials.key); });
    // Taken before sending, as the instant against which the signature is checked below.
    const auto before = platform::Instant::now();
    ASSERT_EQ(transport.send(line, "2025-06-18", server.port(), credentials), AppReply::message("{}"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.requestLine, "POST /mcp HTTP/1.1");
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers) names.push_back(name);
    // Compares the whole list in order, so a header the HTTP library adds by itself, such as
    // User-Agent, fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Content-Type", "Accept", "MCP-Protocol-Version",
                                               "Authorization", "Content-Length"}));
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("MCP-Protocol-Version"), "2025-06-18");
    // Counts bytes, not characters: in UTF-8 the é of the line takes two.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(line.size()));
    EXPECT_EQ(request.body, line);
    // The app side's own check accepts the signature for this body and port.
    const auto verdict = MessageAuth::check(request.header("Authorization"), request.body, server.port(),
                                            credentials.key, before, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<MessageAuth::Verified>(verdict));
    // The same header and body checked for the next port must fail at the MAC, which shows that
    // the signature binds the port.
    const auto elsewhere =
        MessageAuth::check(request.header("Authorization"), request.body, std::uint16_t(server.port() + 1),
                           credentials.key, before, std::nullopt);
    EXPECT_EQ(elsewhere, MessageAuth::Verification(MessageAuth::Failure::mac));
}

TEST_F(URLSessionAppTransportTest, ALargeLineGoesWholeWithoutWaitingForAContinue) {
    // libcurl would ask "Expect: 100-continue" of a body this large unless told not to.
    const std::string line = "{\"pad\":\"" + std::string(3 << 20, 'p') + "\"}";
    server.setResponder([&](const ReceivedRequest& r) { return appReply(r, 202, "", credentials.key); });
    EXPECT_EQ(transport.send(line, "2025-11-25", server.port(), credentials), AppReply::accepted());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Expect"), std::nullopt);
    EXPECT_EQ(requests[0].body, line);
}

TEST_F(URLSessionAppTransportTest, EveryRequestDrawsAFreshNonce) {
    server.setResponder([&](const ReceivedRequest& r) { return appReply(r, 202, "", credentials.key); });
    EXPECT_EQ(send(), AppReply::accepted());
    EXPECT_EQ(send(), AppReply::accepted());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // A header without a readable nonce would give two empty texts, which are equal, so that case
    // fails here too.
    EXPECT_NE(nonceOf(requests[0]), nonceOf(requests[1]));
}

TEST_F(URLSessionAppTransportTest, PairRequestsCarryOnlyTheContentType) {
    // Pairing replies need no MAC, so a bare status is enough and no responder is used.
    server.enqueue(ScriptedReply::withStatus(503));
    const PairingRequest commit{"client", "Claude", "key", "commitment"};
    EXPECT_EQ(transport.pairCommit(commit, server.port()), PairReply::notServing());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /pair HTTP/1.1");
    std::vector<std::string> names;
    for (const auto& [name, value] : requests[0].headers) names.push_back(name);
    // Unlike the signed endpoint, there is no Accept, protocol version or Authorization header.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Content-Type", "Content-Length"}));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, commit.jsonBody());
}

TEST_F(URLSessionAppTransportTest, IgnoresProxySettingsOfTheEnvironment) {
    // A proxy that would refuse every connection; the request must go straight to the app.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(name, proxy.c_str(), 1);
    // An exemption for the loopback address inherited from the environment would let the test pass
    // even if proxy settings were honoured.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    server.setResponder([&](const ReceivedRequest& r) { return appReply(r, 202, "", credentials.key); });
    const auto reply = send();
    // Cleared again so that later tests in this process do not run with the dead proxy.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    EXPECT_EQ(reply, AppReply::accepted());
}

struct MCPCase {
    const char* name;
    // Gets the request because a valid MAC depends on its nonce, which is not known until the
    // request arrives.
    std::function<ScriptedReply(const ReceivedRequest&, const SessionKey&)> script;
    AppReply expected;
};

// Takes the MAC as given, unlike appReply, so that a case can send one that is wrong or malformed.
ScriptedReply withMAC(int status, std::string body, std::string mac) {
    ScriptedReply reply = ScriptedReply::withStatus(status, std::move(body));
    reply.headers.emplace_back("x-voxwell-mac", std::move(mac));
    return reply;
}

// The cases come in groups: successes, MAC defects, pairing states, plain statuses, redirects and
// broken connections. Bytes that are not HTTP give an HTTP error with status 0. A connection that
// ends before the reply is complete counts as lost, as when 100 bytes are announced and 6 arrive.
TEST_F(URLSessionAppTransportTest, MapsEveryReplyOfTheApp) {
    const SessionKey otherKey = makeCredentials(8).key;
    // The returned function runs later, when the server answers, so it holds its own copies of the
    // status and body.
    auto signedAs = [](int status, std::string body) {
        return [status, body](const ReceivedRequest& r, const SessionKey& key) {
            return appReply(r, status, body, key);
        };
    };
    // Ignores the request and the key, which makes the reply unsigned.
    auto plain = [](ScriptedReply reply) {
        return [reply](const ReceivedRequest&, const SessionKey&) { return reply; };
    };
    auto unauthorizedWith = [](std::string value) {
        ScriptedReply reply = ScriptedReply::withStatus(401);
        reply.headers.emplace_back("X-Voxwell-Pairing", std::move(value));
        return reply;
    };
    // Computes the right MAC for a request, which the cases below then cut, extend or attach to
    // another status.
    auto mac = [](const ReceivedRequest& r, int status, std::string_view body, const SessionKey& key) {
        return MessageAuth::responseMAC(status, body, nonceOf(r), key);
    };
    // 1,048,576 bytes, half of the cap, to cover a large body that arrives in many pieces.
    const std::string oneMB(1 << 20, 'x');
    // A 200 or 202 without a valid MAC is an impostor. A 403 without one is only an HTTP error, so
    // its pairing state is not believed. Even a signed 403 needs a JSON object whose pairing
    // member is one of the exact lower-case texts. For 401 and 503 the MAC plays no part; on a 401
    // the pairing header separates an unknown client from an unauthorized one, again by exact
    // case.
    const std::vector<MCPCase> cases = {
        {"signed 200", signedAs(200, R"({"id":1})"), AppReply::message(R"({"id":1})")},
        {"signed 200, empty body", signedAs(200, ""), AppReply::message("")},
        {"signed 202", signedAs(202, ""), AppReply::accepted()},
        {"unsigned 200", plain(ScriptedReply::withStatus(200, "{}")), AppReply::impostor()},
        {"unsigned 202", plain(ScriptedReply::withStatus(202)), AppReply::impostor()},
        {"200 signed with another key",
         [&](const ReceivedRequest& r, const SessionKey&) { return appReply(r, 200, "{}", otherKey); },
         AppReply::impostor()},
        {"200 whose MAC covers another status",
         [&](const ReceivedRequest& r, const SessionKey& key) {
             // The MAC is genuine but was made for status 202, so it must not pass with 200.
             return withMAC(200, "{}", mac(r, 202, "{}", key));
         },
         AppReply::impostor()},
        {"200 with a 42-character MAC",
         [&](const ReceivedRequest& r, const SessionKey& key) {
             // A full MAC is 43 characters long, so this one is right as far as it goes and lacks
             // only its end.
             return withMAC(200, "{}", mac(r, 200, "{}", key).substr(0, 42));
         },
         AppReply::impostor()},
        {"200 with a 44-character MAC",
         [&](const ReceivedRequest& r, const SessionKey& key) {
             // The first 43 characters are the right MAC: the length has to match as well, not
             // just the beginning.
             return withMAC(200, "{}", mac(r, 200, "{}", key) + "A");
         },
         AppReply::impostor()},
        {"200 with a MAC holding '+'",
         [&](const ReceivedRequest& r, const SessionKey& key) {
             std::string text = mac(r, 200, "{}", key);
             // The plus sign belongs to the standard base64 alphabet but not to the URL-safe one,
             // so the text is malformed and not merely a different value.
             text[3] = '+';
             return withMAC(200, "{}", text);
         },
         AppReply::impostor()},
        {"signed 403 pending", signedAs(403, R"({"pairing":"pending"})"),
         AppReply::pairing(PairingState::pending)},
        {"signed 403 denied", signedAs(403, R"({"pairing":"denied","x":1})"),
         AppReply::pairing(PairingState::denied)},
        {"signed 403 unknown", signedAs(403, R"({"pairing":"unknown"})"),
         AppReply::pairing(PairingState::unknown)},
        {"signed 403, not JSON", signedAs(403, "pairing: pending"), AppReply::httpError(403)},
        {"signed 403, an array", signedAs(403, R"(["pending"])"), AppReply::httpError(403)},
        {"signed 403, another state", signedAs(403, R"({"pairing":"Pending"})"), AppReply::httpError(403)},
        {"signed 403, state not a text", signedAs(403, R"({"pairing":1})"), AppReply::httpError(403)},
        {"unsigned 403", plain(ScriptedReply::withStatus(403, R"({"pairing":"pending"})")),
         AppReply::httpError(403)},
        {"403 signed with another key",
         [&](const ReceivedRequest& r, const SessionKey&) {
             // The key filled with 8 makes a well-formed MAC that does not verify, and the result
             // is the same as for an unsigned 403.
             return appReply(r, 403, R"({"pairing":"pending"})", otherKey);
         },
         AppReply::httpError(403)},
        {"401 without pairing header", plain(ScriptedReply::withStatus(401)), AppReply::unauthorized()},
        {"401 unknown", plain(unauthorizedWith("unknown")), AppReply::unknownClient()},
        {"401 Unknown", plain(unauthorizedWith("Unknown")), AppReply::unauthorized()},
        {"401 other value", plain(unauthorizedWith("pending")), AppReply::unauthorized()},
        {"503", plain(ScriptedReply::withStatus(503)), AppReply::notServing()},
        {"500", plain(ScriptedReply::withStatus(500)), AppReply::httpError(500)},
        {"404", plain(ScriptedReply::withStatus(404)), AppReply::httpError(404)},
        {"301 is not followed",
         [](const ReceivedRequest&, const SessionKey&) {
             ScriptedReply reply = ScriptedReply::withStatus(301);
             // Following this would send the signed request again to another path; the transport
             // has to report the 301 itself.
             reply.headers.emplace_back("Location", "/elsewhere");
             return reply;
         },
         AppReply::httpError(301)},
        {"302 is not followed",
         [](const ReceivedRequest&, const SessionKey&) {
             ScriptedReply reply = ScriptedReply::withStatus(302);
             // An absolute target on another port: following it would end in a different result
             // than the 302 expected here.
             reply.headers.emplace_back("Location", "http://127.0.0.1:1/mcp");
             return reply;
         },
         AppReply::httpError(302)},
        {"not HTTP", plain(ScriptedReply::rawBytes("SSH-2.0-OpenSSH_9.2\r\n\r\n")), AppReply::httpError(0)},
        {"closed without a reply", plain(ScriptedReply::closeWithoutReply()), AppReply::connectionLost()},
        {"reset without a reply", plain(ScriptedReply::resetWithoutReply()), AppReply::connectionLost()},
        {"closed partway through the body",
         plain(ScriptedReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"id\":")),
         AppReply::connectionLost()},
        {"reset partway through the body",
         plain(ScriptedReply::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"id\":",
                                       ScriptedReply::Ending::reset)),
         AppReply::connectionLost()},
        {"signed 200 of one MiB", signedAs(200, oneMB), AppReply::message(oneMB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The responder is replaced for each case and refers to the loop variable, which is fine
        // because send finishes the exchange within the same pass.
        server.setResponder([&](const ReceivedRequest& r) { return c.script(r, credentials.key); });
        EXPECT_EQ(send(), c.expected);
    }
}

TEST_F(URLSessionAppTransportTest, CapsTheReplyBodyAtExactlyTheLimit) {
    // 2,097,152 bytes, which must still be accepted; the next text has one byte more and must not
    // be.
    const std::string atCap(std::size_t(mcpCap), 'a');
    const std::string overCap = atCap + "a";
    struct Case {
        const char* name;
        std::string body;
        // Tells whether the reply announces its size with Content-Length.
        bool declared;
        int status;
        AppReply expected;
    };
    // A body over the cap is dropped, so a 200 or 403 can no longer be checked against its MAC and
    // becomes an impostor, even though the MAC sent was right. Replies with 401 and 503 are
    // decided by their status and keep their meaning.
    const std::vector<Case> cases = {
        {"at the cap, declared", atCap, true, 200, AppReply::message(atCap)},
        {"at the cap, undeclared", atCap, false, 200, AppReply::message(atCap)},
        {"over the cap, declared", overCap, true, 200, AppReply::impostor()},
        {"over the cap, undeclared", overCap, false, 200, AppReply::impostor()},
        {"signed 403 over the cap", overCap, true, 403, AppReply::impostor()},
        // The status is still read when the body is dropped.
        {"401 over the cap", overCap, true, 401, AppReply::unauthorized()},
        {"503 over the cap", overCap, false, 503, AppReply::notServing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponder([&](const ReceivedRequest& r) {
            ScriptedReply reply = appReply(r, c.status, c.body, credentials.key);
            reply.contentLength = c.declared;
            // Without a declared length the end of the body is marked by closing the connection.
            // The transport then has to count the bytes as they arrive, because there is no size
            // to reject up front.
            if (!c.declared) reply.headers.emplace_back("Connection", "close");
            return reply;
        });
        EXPECT_EQ(send(), c.expected);
    }
}

TEST_F(URLSessionAppTransportTest, NothingListeningIsRefused) {
    // A port with no listener; the three calls below, one for each kind of request, must agree
    // that it refuses.
    const auto port = test::unusedLoopbackPort();
    EXPECT_EQ(transport.send("{}", "2025-11-25", port, credentials), AppReply::refused());
    EXPECT_EQ(transport.pairCommit(PairingRequest{}, port), PairReply::refused());
    EXPECT_EQ(transport.pairReveal(PairingReveal{}, port), PairReply::refused());
}

TEST_F(URLSessionAppTransportTest, ASilentAppTimesOut) {
    // A separate transport with a limit of 150 ms, far below the 3 s the server waits before it
    // answers.
    const URLSessionAppTransport quick(mcpCap, 150ms);
    ScriptedReply slow = ScriptedReply::withStatus(200);
    slow.delay = 3s;
    server.enqueue(slow);
    // Queued twice because each of the two exchanges below uses up one reply.
    server.enqueue(slow);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quick.send("{}", "2025-11-25", server.port(), credentials), AppReply::timedOut());
    EXPECT_EQ(quick.pairCommit(PairingRequest{}, server.port()), PairReply::timedOut());
    // Two timeouts take about 300 ms, while waiting for even one slow reply would take 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(URLSessionAppTransportTest, AStopRequestEndsTheExchangeAtOnce) {
    ScriptedReply slow = ScriptedReply::withStatus(200);
    slow.delay = 5s;
    server.enqueue(slow);
    // Declared before the thread that uses it, so that it is destroyed after the jthread has
    // joined.
    std::stop_source stop;
    std::jthread canceller([&] {
        // Holds the stop back until the server has the request, so that it hits a running exchange
        // and not one that has yet to start.
        server.waitForRequests(1, 2s);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    // A stopped exchange is reported as an HTTP error and not as a timeout; only the kind is
    // compared, not the status that comes with it.
    EXPECT_EQ(transport.send("{}", "2025-11-25", server.port(), credentials, stop.get_token()).kind(),
              AppReply::Kind::httpError);
    // Well below both the 5 s delay of the reply and the 5 s limit of the transport, so neither of
    // them can have ended the exchange.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

// ---- /pair replies ----

struct PairCase {
    const char* name;
    ScriptedReply reply;
    PairReply expected;
};

class PairReplyTest : public URLSessionAppTransportTest {
protected:
    // A genuine public key, because the transport rejects a key text that is not canonical.
    const std::string appKey = *PairingCrypto::derivedPublicKey(PairingCrypto::newPrivateKey());
    const std::string appNonce = randomToken(16);
    // Has the form of a proof without proving anything. The transport checks only the form;
    // whether the value is right is for the bridge to decide.
    const std::string proof = PairingCrypto::digest("proof");

    static ScriptedReply ok(std::string body) { return ScriptedReply::withStatus(200, std::move(body)); }

    // Queues one reply and runs one exchange per case. The exchange must send exactly one request,
    // or the replies would shift to the following cases.
    void expectAll(const std::vector<PairCase>& cases, const std::function<PairReply()>& exchange) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            server.enqueue(c.reply);
            EXPECT_EQ(exchange(), c.expected);
        }
    }
};

TEST_F(PairReplyTest, ReadsCommitReplies) {
    const std::string reveal =
        R"({"v":2,"status":"reveal","app_key":")" + appKey + R"(","app_nonce":")" + appNonce + R"("})";
    std::string padded = reveal;
    // Spaces after the JSON object are allowed, so padding brings a valid reveal to exactly 4096
    // bytes. One more space makes 4097, which is rejected for its size alone.
    padded.resize(URLSessionAppTransport::maxPairResponse, ' ');
    ScriptedReply overCap = ok(padded + " ");
    // The body is larger than the 4096 byte cap, yet the result is still busy, because a 429 is
    // read from the status alone.
    ScriptedReply busyWithBody = ScriptedReply::withStatus(429, std::string(10'000, 'x'));
    // A key text with its last character changed so that it is no longer canonical.
    std::string badKey = appKey;
    // B and C have the values 1 and 2 in base64, which sets bits that a canonical last character
    // leaves clear. Choosing between the two makes sure that the text changes.
    badKey.back() = badKey.back() == 'B' ? 'C' : 'B';
    // A reveal must have exactly the expected members: one more makes it invalid. The version has
    // to be the integer 2, so a text, 2.5 and even 2.0 are rejected. A denied commit reply has to
    // carry a well-formed app key too. Statuses other than 200, 409, 429 and 503 give invalid, as
    // do bytes that are not HTTP.
    const std::vector<PairCase> cases = {
        {"reveal", ok(reveal), PairReply::reveal(appKey, appNonce)},
        {"reveal of exactly 4096 bytes", ok(padded), PairReply::reveal(appKey, appNonce)},
        {"reveal of 4097 bytes", overCap, PairReply::invalid()},
        {"reveal with one member more", ok(reveal.substr(0, reveal.size() - 1) + R"(,"x":1})"),
         PairReply::invalid()},
        {"version as a text",
         ok(R"({"v":"2","status":"reveal","app_key":")" + appKey + R"(","app_nonce":")" + appNonce + R"("})"),
         PairReply::invalid()},
        {"version 2.5",
         ok(R"({"v":2.5,"status":"reveal","app_key":")" + appKey + R"(","app_nonce":")" + appNonce + R"("})"),
         PairReply::invalid()},
        {"version 2.0",
         ok(R"({"v":2.0,"status":"reveal","app_key":")" + appKey + R"(","app_nonce":")" + appNonce + R"("})"),
         PairReply::invalid()},
        {"short app nonce",
         ok(R"({"v":2,"status":"reveal","app_key":")" + appKey + R"(","app_nonce":")" + appNonce.substr(1) +
            R"("})"),
         PairReply::invalid()},
        {"non-canonical app key",
         ok(R"({"v":2,"status":"reveal","app_key":")" + badKey + R"(","app_nonce":")" + appNonce + R"("})"),
         PairReply::invalid()},
        {"denied", ok(R"({"v":2,"status":"denied","app_key":")" + appKey + R"("})"),
         PairReply::status(PairStatus::denied)},
        {"denied with a bad key", ok(R"({"v":2,"status":"denied","app_key":")" + badKey + R"("})"),
         PairReply::invalid()},
        {"denied without key", ok(R"({"v":2,"status":"denied"})"), PairReply::invalid()},
        {"not JSON", ok("reveal"), PairReply::invalid()},
        {"an array", ok("[2]"), PairReply::invalid()},
        {"409", ScriptedReply::withStatus(409), PairReply::conflict()},
        {"429 with any body", busyWithBody, PairReply::busy()},
        {"503", ScriptedReply::withStatus(503), PairReply::notServing()},
        {"500", ScriptedReply::withStatus(500), PairReply::invalid()},
        {"202", ScriptedReply::withStatus(202), PairReply::invalid()},
        {"not HTTP", ScriptedReply::rawBytes("hello\r\n\r\n"), PairReply::invalid()},
        {"closed without a reply", ScriptedReply::closeWithoutReply(), PairReply::connectionLost()},
        {"reset without a reply", ScriptedReply::resetWithoutReply(), PairReply::connectionLost()},
    };
    // The server does not look at the request, so values of the right form are enough here.
    const PairingRequest commit{randomToken(16), "Claude", appKey, proof};
    expectAll(cases, [&] { return transport.pairCommit(commit, server.port()); });
}

TEST_F(PairReplyTest, ReadsPlainRevealReplies) {
    // Without a ticket, the app may answer pending, allowed or denied. Expired and a proof belong
    // to tickets and are invalid here. The members may come in either order, as the allowed case
    // shows.
    const std::vector<PairCase> cases = {
        {"pending", ok(R"({"v":2,"status":"pending"})"), PairReply::status(PairStatus::pending)},
        {"allowed", ok(R"({"status":"allowed","v":2})"), PairReply::status(PairStatus::allowed)},
        {"denied", ok(R"({"v":2,"status":"denied"})"), PairReply::status(PairStatus::denied)},
        {"expired", ok(R"({"v":2,"status":"expired"})"), PairReply::invalid()},
        {"allowed with a proof", ok(R"({"v":2,"status":"allowed","proof":")" + proof + R"("})"),
         PairReply::invalid()},
        {"without version", ok(R"({"status":"allowed"})"), PairReply::invalid()},
        {"status not a text", ok(R"({"v":2,"status":true})"), PairReply::invalid()},
    };
    // Having no ticket proof is what selects the plain set of replies.
    const PairingReveal reveal{randomToken(16), appKey, randomToken(16), std::nullopt};
    expectAll(cases, [&] { return transport.pairReveal(reveal, server.port()); });
}

TEST_F(PairReplyTest, ReadsTicketRevealReplies) {
    std::string badProof = proof;
    // Same change as for the app key above: the proof keeps its length but is no longer canonical.
    badProof.back() = badProof.back() == 'B' ? 'C' : 'B';
    // With a ticket, allowed counts only together with a well-formed proof, and expired becomes a
    // valid answer. Pending turns invalid, since a ticket is settled at once without waiting for
    // the user.
    const std::vector<PairCase> cases = {
        {"allowed with proof", ok(R"({"v":2,"status":"allowed","proof":")" + proof + R"("})"),
         PairReply::allowedByTicket(proof)},
        {"allowed without proof", ok(R"({"v":2,"status":"allowed"})"), PairReply::invalid()},
        {"allowed with a malformed proof", ok(R"({"v":2,"status":"allowed","proof":")" + badProof + R"("})"),
         PairReply::invalid()},
        {"expired", ok(R"({"v":2,"status":"expired"})"), PairReply::ticketExpired()},
        {"denied", ok(R"({"v":2,"status":"denied"})"), PairReply::status(PairStatus::denied)},
        {"pending", ok(R"({"v":2,"status":"pending"})"), PairReply::invalid()},
        {"expired with one member more", ok(R"({"v":2,"status":"expired","proof":")" + proof + R"("})"),
         PairReply::invalid()},
    };
    // The proof in the reveal makes the transport apply the ticket rules, so the same pending or
    // expired reply is read differently from the test above.
    const PairingReveal reveal{randomToken(16), appKey, randomToken(16), proof};
    expectAll(cases, [&] { return transport.pairReveal(reveal, server.port()); });
}

}  // namespace
}  // namespace voxwell::mcp
