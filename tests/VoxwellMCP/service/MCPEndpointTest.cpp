// The endpoint's routing, authentication, signing and log lines, driven with request values, a
// clock the test sets and a log sink; the pairing registry and replay guard are the real ones.
#include "VoxwellMCP/service/MCPEndpoint.h"

#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/RandomToken.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace voxwell::mcp {

// Prints status, body and headers when a comparison fails. It stands outside the unnamed namespace
// so that googletest finds it through the response's own namespace.
void PrintTo(const HTTPResponse& response, std::ostream* out) {
    *out << response.status << " " << response.body;
    for (const auto& [name, value] : response.headers) *out << " [" << name << ": " << value << "]";
}

namespace {

using platform::Instant;

// No socket is opened in these tests. The number matters because Host is checked against it and
// signatures are made with it.
constexpr std::uint16_t port = 41873;
constexpr const char* ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

// Collects each line with its level in front, such as "info pair answer=reveal", so tests can
// compare level and text together.
struct LogSink final : EndpointLog {
    void write(LogLevel level, std::string_view line) override {
        const std::lock_guard lock(mutex);
        lines.emplace_back(std::string(rawValue(level)) + " " + std::string(line));
    }
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex);
        // Empties the sink while returning its lines, so each check sees what was logged since the
        // previous take.
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

/// A helper that has paired: its credentials as the helper derives them.
struct Helper {
    // Generated anew for each helper; the credentials stay empty until pairPending fills them.
    std::string privateKey = PairingCrypto::newPrivateKey();
    ClientCredentials credentials;
};

class Endpoint : public ::testing::Test {
protected:
    // Runs before each test with a fresh registry. Serving is switched on at the test clock's
    // current time, so requests stamped now count as sent while serving.
    void SetUp() override {
        registry = PairingRegistry::create(PairingCrypto::newPrivateKey(), {});
        state->setServing(true, now);
        makeEndpoint(std::make_shared<ReplayGuard>(121, 1000));
    }

    // The endpoint keeps the registry and guard it was built with, so a test that replaces either
    // has to call this again. The clock callback reads now through the fixture, so changing now
    // takes effect at once without a rebuild.
    void makeEndpoint(std::shared_ptr<ReplayGuard> guard) {
        replay = std::move(guard);
        endpoint = std::make_unique<MCPEndpoint>(
            [] { return port; }, state, registry, replay, std::make_shared<MCPServer>("1.2.3"),
            [this] { return now; }, log);
    }

    /// Commits and reveals through /pair, so that a request waits for the user.
    Helper pairPending() {
        Helper helper;
        const std::string publicKey = *PairingCrypto::derivedPublicKey(helper.privateKey);
        // The nonce stays with the helper until the reveal; the commit carries only a value
        // computed from it.
        const std::string id = randomToken(16), nonce = randomToken(16);
        // First message: the commitment ties the client's ID, its key and the nonce together, so
        // none of them can be changed at the reveal.
        const HTTPResponse commit = pair(JSONValue::object({{"v", 2}, {"client_id", id}, {"client_key", publicKey},
                                                           {"client_name", "Claude Code"},
                                                           {"commit", PairingCrypto::commitment(id, publicKey, nonce)}})
                                             .encoded());
        EXPECT_EQ(commit.status, 200);
        const JSONValue reply = JSONValue::parse(commit.body);
        // Copied into a string of its own, because it is needed for the pairing ID after the
        // second message.
        const std::string appNonce(*reply.member("app_nonce")->stringValue());
        EXPECT_EQ(pair(JSONValue::object({{"v", 2}, {"client_id", id}, {"client_key", publicKey}, {"reveal", nonce}})
                           .encoded())
                      .body,
                  R"({"status":"pending","v":2})");
        // The pairing ID takes in both keys and both nonces, so it can be worked out only once the
        // app's reply is known.
        const std::string pairing =
            PairingCrypto::pairingID(id, publicKey, registry->appPublicKey(), appNonce, nonce);
        // The helper computes the session key from its own private key and the app's public key.
        // Requests signed with it pass only if the registry arrives at the same key.
        helper.credentials = ClientCredentials{
            id, publicKey, pairing,
            *PairingCrypto::sessionKey(helper.privateKey, registry->appPublicKey(), id, publicKey,
                                       registry->appPublicKey(), pairing)};
        // Drops the lines that pairing wrote, so tests start with an empty log.
        log->take();
        return helper;
    }
    // Allows the waiting client directly in the registry, in place of the user's answer.
    Helper pairAllowed() {
        Helper helper = pairPending();
        EXPECT_TRUE(registry->allow(helper.credentials.clientID, now));
        return helper;
    }

    // Header names are in lower case, as a parsed request has them. Host and content type are
    // already acceptable, so a test changes just the part it is about.
    static HTTPRequest request(std::string path, std::string body = {}) {
        return HTTPRequest{"POST", std::move(path),
                           {{"host", "127.0.0.1:" + std::to_string(port)}, {"content-type", "application/json"}},
                           std::move(body)};
    }
    HTTPResponse pair(std::string body) { return endpoint->handle(request("/pair", std::move(body))); }
    // The default nonce is drawn anew on each call, so two signed requests aren't taken for a
    // replay of each other. Body, port, time and nonce go into the signature; changing the body
    // afterwards breaks it.
    HTTPRequest signedRequest(const Helper& helper, std::string body, Instant at, std::string nonce = randomToken(16)) {
        HTTPRequest result = request("/mcp", body);
        result.headers["authorization"] = MessageAuth::sign(body, helper.credentials, port, at, nonce);
        // Kept because the response's MAC is checked against the request's nonce. A response must
        // therefore be checked before the next request is signed.
        lastNonce = nonce;
        return result;
    }
    bool isSignedFor(const HTTPResponse& response, const Helper& helper) const {
        // The MAC has to be the last header. The check for an empty list comes first because
        // back() needs an element.
        if (response.headers.empty() || response.headers.back().first != "X-Voxwell-MAC") return false;
        // Covers status, body and the request's nonce, so a right MAC on another status or on
        // another request's reply fails.
        return MessageAuth::verifyResponse(response.headers.back().second, response.status, response.body, lastNonce,
                                           helper.credentials.key);
    }

    Instant now{1'800'000'000.5};
    // Created switched off; SetUp turns it on with a time, which gives the state a known start of
    // serving.
    std::shared_ptr<EndpointState> state = std::make_shared<EndpointState>(false);
    std::shared_ptr<PairingRegistry> registry;
    std::shared_ptr<ReplayGuard> replay;
    std::shared_ptr<LogSink> log = std::make_shared<LogSink>();
    std::unique_ptr<MCPEndpoint> endpoint;
    std::string lastNonce;
};

TEST_F(Endpoint, RoutingHostAndOriginChecks) {
    const Helper helper = pairAllowed();
    struct Case {
        const char* what;
        std::string method, path;
        std::optional<std::string> host, origin;
        int status;
    };
    const std::string p = std::to_string(port);
    // An unset origin and an empty one differ: the header's mere presence is refused. Host ignores
    // case and may lack the port, while the path is compared exactly, so "/MCP" gives 404.
    const Case cases[] = {
        {"signed ping", "POST", "/mcp", "127.0.0.1:" + p, {}, 200},
        {"host localhost in capitals", "POST", "/mcp", "LOCALHOST:" + p, {}, 200},
        {"host without port", "POST", "/mcp", "localhost", {}, 200},
        {"path in capitals", "POST", "/MCP", "127.0.0.1:" + p, {}, 404},
        {"other path", "POST", "/", "127.0.0.1:" + p, {}, 404},
        {"GET", "GET", "/mcp", "127.0.0.1:" + p, {}, 405},
        {"another port", "POST", "/mcp", "127.0.0.1:1", {}, 403},
        {"IPv6 loopback", "POST", "/mcp", "[::1]:" + p, {}, 403},
        {"no host", "POST", "/mcp", {}, {}, 403},
        {"empty origin", "POST", "/mcp", "127.0.0.1:" + p, "", 403},
        {"origin on /pair", "POST", "/pair", "127.0.0.1:" + p, "http://evil.example", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a rightly signed ping, so a refusal can come just from the part
        // that the case changes.
        HTTPRequest r = signedRequest(helper, ping, now);
        r.method = c.method;
        r.path = c.path;
        // Removed first, so that a case without a host really sends none.
        r.headers.erase("host");
        if (c.host) r.headers["host"] = *c.host;
        if (c.origin) r.headers["origin"] = *c.origin;
        const HTTPResponse response = endpoint->handle(r);
        EXPECT_EQ(response.status, c.status);
        if (c.status == 405) {
            EXPECT_EQ(response.headers, (decltype(response.headers){{"Allow", "POST"}}));
        }
        if (c.status != 200) {
            // Refusals at this stage are unsigned and empty; the 405 alone carries a header,
            // Allow.
            EXPECT_TRUE(response.headers.empty() || c.status == 405);
            EXPECT_TRUE(response.body.empty());
        }
    }
    // Only the three answered requests were logged.
    EXPECT_EQ(log->take().size(), 3u);
}

TEST_F(Endpoint, ServingOffAnswers503WithoutALogLine) {
    const Helper helper = pairAllowed();
    // Done after pairing, which itself needs the endpoint to serve.
    state->setServing(false, now);
    EXPECT_EQ(endpoint->handle(signedRequest(helper, ping, now)), (HTTPResponse{503, {}, {}}));
    // An unknown path still gives 404 while serving is off, so the path is checked before the
    // switch.
    EXPECT_EQ(endpoint->handle(request("/nope")).status, 404);
    EXPECT_EQ(pair("{}").status, 503);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(Endpoint, ASignedPingIsAnsweredAndSigned) {
    const Helper helper = pairAllowed();
    const HTTPResponse response = endpoint->handle(signedRequest(helper, ping, now));
    EXPECT_EQ(response.status, 200);
    // Keys come out in alphabetical order, which makes an exact comparison of the text possible.
    EXPECT_EQ(response.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
    ASSERT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(response.headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    EXPECT_TRUE(isSignedFor(response, helper));
    const auto lines = log->take();
    ASSERT_EQ(lines.size(), 1u);
    // Compares the beginning alone, because the milliseconds at the end vary from run to run.
    EXPECT_TRUE(lines[0].starts_with("info request method=ping tool=- status=200 ms=")) << lines[0];
}

TEST_F(Endpoint, AuthenticationFailures) {
    const Helper helper = pairAllowed();
    // Lacks the authorization header altogether, which counts as a format failure.
    HTTPRequest missing = request("/mcp", ping);
    EXPECT_EQ(endpoint->handle(missing), (HTTPResponse{401, {}, {}}));
    EXPECT_EQ(log->take(), std::vector<std::string>{"info auth rejected status=401 reason=format"});

    // A stale time stamp from a known client: no pairing header.
    EXPECT_EQ(endpoint->handle(signedRequest(helper, ping, now.advanced(-61))), (HTTPResponse{401, {}, {}}));
    EXPECT_EQ(log->take(), std::vector<std::string>{"info auth rejected status=401 reason=time"});

    // A body changed after signing.
    HTTPRequest forged = signedRequest(helper, ping, now);
    // The signature still belongs to the body with id 1, so the MAC no longer fits.
    forged.body = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
    EXPECT_EQ(endpoint->handle(forged), (HTTPResponse{401, {}, {}}));
    EXPECT_EQ(log->take(), std::vector<std::string>{"info auth rejected status=401 reason=mac"});

    // The same from a client the registry never saw.
    Helper stranger = helper;
    stranger.credentials.clientID = randomToken(16);
    stranger.credentials.key = *registry->credentials(stranger.credentials.clientID, helper.credentials.publicKey,
                                                      helper.credentials.pairing);
    // The header tells a client that fails authentication that the app doesn't know it, so it can
    // tell this from a mere clock or signature problem.
    EXPECT_EQ(endpoint->handle(signedRequest(stranger, ping, now.advanced(-61))),
              (HTTPResponse{401, {{"X-Voxwell-Pairing", "unknown"}}, {}}));
    // Signed right but not allowed: a signed 403 naming the state.
    const HTTPResponse unknown = endpoint->handle(signedRequest(stranger, ping, now));
    // Here the signature and time are right, so the answer can be signed with the derived key and
    // name the reason in its body.
    EXPECT_EQ(unknown.status, 403);
    EXPECT_EQ(unknown.body, R"({"pairing":"unknown"})");
    EXPECT_TRUE(isSignedFor(unknown, stranger));
}

TEST_F(Endpoint, AWaitingClientGetsASigned403) {
    const Helper helper = pairPending();
    // The key already exists while the client waits, so the refusal can be signed and the helper
    // can trust that the state comes from the app.
    const HTTPResponse response = endpoint->handle(signedRequest(helper, ping, now));
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(response.body, R"({"pairing":"pending"})");
    EXPECT_EQ(response.headers.front(), (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    EXPECT_TRUE(isSignedFor(response, helper));
    EXPECT_EQ(log->take(), std::vector<std::string>{"info auth rejected status=403 reason=pending"});
}

TEST_F(Endpoint, ARequestIsAdmittedOnce) {
    const Helper helper = pairAllowed();
    // Kept as a value so that the very same nonce and signature can be sent twice.
    const HTTPRequest once = signedRequest(helper, ping, now);
    EXPECT_EQ(endpoint->handle(once).status, 200);
    EXPECT_EQ(endpoint->handle(once), (HTTPResponse{401, {}, {}}));
    const auto lines = log->take();
    EXPECT_EQ(lines.back(), "info auth rejected status=401 reason=replay");

    // A guard with room for one nonce: the first ping fills it and the second, although new and
    // rightly signed, can't be recorded. It is turned away with 503 rather than admitted without a
    // record, and logged as an error.
    makeEndpoint(std::make_shared<ReplayGuard>(121, 1));
    EXPECT_EQ(endpoint->handle(signedRequest(helper, ping, now)).status, 200);
    EXPECT_EQ(endpoint->handle(signedRequest(helper, ping, now)), (HTTPResponse{503, {}, {}}));
    EXPECT_EQ(log->take().back(), "error auth rejected status=503 reason=replay");
}

TEST_F(Endpoint, ARequestStampedBeforeServingBeganIsStale) {
    const Helper helper = pairAllowed();
    // With T as the old time, serving begins at T + 5. A stamp of T lies 5 seconds before that and
    // is refused; one of T + 4 lies 1 second before and still passes, so a small tolerance
    // applies.
    const Instant signedAt = now;
    now = now.advanced(5);
    state->setServing(true, now);
    EXPECT_EQ(endpoint->handle(signedRequest(helper, ping, signedAt)).status, 401);
    EXPECT_EQ(endpoint->handle(signedRequest(helper, ping, now.advanced(-1))).status, 200);
}

TEST_F(Endpoint, ContentTypeAndProtocolVersion) {
    const Helper helper = pairAllowed();
    HTTPRequest text = signedRequest(helper, ping, now);
    text.headers["content-type"] = "text/plain";
    const HTTPResponse unsupported = endpoint->handle(text);
    // The content type is judged after authentication, so this refusal is signed, unlike the 415
    // of /pair. The MAC is its one header, as there is no body to describe.
    EXPECT_EQ(unsupported.status, 415);
    EXPECT_EQ(unsupported.headers.size(), 1u);
    EXPECT_TRUE(isSignedFor(unsupported, helper));

    // A request without this header passes in the other tests; the header is checked when it is
    // present.
    HTTPRequest version = signedRequest(helper, ping, now);
    version.headers["mcp-protocol-version"] = "2024-11-05";
    const HTTPResponse old = endpoint->handle(version);
    EXPECT_EQ(old.status, 400);
    EXPECT_TRUE(old.body.empty());
    EXPECT_TRUE(isSignedFor(old, helper));

    HTTPRequest current = signedRequest(helper, ping, now);
    current.headers["mcp-protocol-version"] = "2025-06-18";
    EXPECT_EQ(endpoint->handle(current).status, 200);

    const auto lines = log->take();
    ASSERT_EQ(lines.size(), 3u);
    // The method is named in the log even when the request is refused for its content type or
    // version.
    EXPECT_TRUE(lines[0].starts_with("info request method=ping tool=- status=415 ms="));
    EXPECT_TRUE(lines[1].starts_with("info request method=ping tool=- status=400 ms="));
}

TEST_F(Endpoint, LogLinesNameOnlyKnownMethodsAndTools) {
    const Helper helper = pairAllowed();
    struct Case {
        const char* body;
        int status;
        const char* line;
    };
    // Text from the client reaches the log only if it is a known name: "rm -rf" becomes tool=other
    // and "secret/thing" method=other. A tool name that isn't text, or a body that can't be
    // parsed, gives a dash. Notifications and responses expect no answer, hence 202 with an empty
    // body.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202,
         "info request method=notifications/initialized tool=- status=202 ms="},
        {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"rm -rf"}})", 200,
         "info request method=tools/call tool=other status=200 ms="},
        {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_recordings"}})", 200,
         "info request method=tools/call tool=list_recordings status=200 ms="},
        {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":7}})", 200,
         "info request method=tools/call tool=- status=200 ms="},
        {R"({"jsonrpc":"2.0","id":4,"method":"secret/thing"})", 200, "info request method=other tool=- status=200 ms="},
        {R"({"jsonrpc":"2.0","id":4,"result":{}})", 202, "info request method=response tool=- status=202 ms="},
        {"not json", 400, "info request method=- tool=- status=400 ms="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const HTTPResponse response = endpoint->handle(signedRequest(helper, c.body, now));
        EXPECT_EQ(response.status, c.status);
        // Holds for the 400 and the empty 202 as well: once authenticated, each answer is signed.
        EXPECT_TRUE(isSignedFor(response, helper));
        if (c.status == 202) {
            EXPECT_TRUE(response.body.empty());
        }
        const auto lines = log->take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
    }
}

TEST(EndpointMediaType, IsJSONContent) {
    struct Case {
        std::optional<std::string> value;
        bool json;
    };
    // The first non-empty piece between semicolons counts, with spaces and tabs, also Unicode
    // ones, trimmed, but not a newline. The em space literal is split because a hex escape takes
    // in all hex digits after it, and the "a" of "application" is one.
    const Case cases[] = {
        {"application/json", true},
        {"application/json; charset=utf-8", true},
        {" APPLICATION/JSON\t", true},
        {"\xE2\x80\x83" "application/json" "\xC2\xA0", true},  // em space and no-break space
        {";application/json", true},
        {";;application/json;", true},
        {"application/json\n", false},
        {"application/jsonx", false},
        {"text/plain", false},
        {";", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(none)"));
        HTTPRequest request;
        // Leaves the header out for an unset value, which differs from the case with an empty one.
        if (c.value) request.headers["content-type"] = *c.value;
        EXPECT_EQ(MCPEndpoint::isJSONContent(request), c.json);
    }
}

TEST(EndpointState, SinceFollowsTheSwitch) {
    EndpointState state(true);
    EXPECT_TRUE(state.serving());
    // A state created as serving has no start time; one appears with the first setServing(true).
    EXPECT_EQ(state.since(), std::nullopt);
    state.setServing(true, Instant{5});
    state.setServing(true, Instant{7});
    // Switching on again while on moves the start time, from 5 to 7 here, and switching off clears
    // it.
    EXPECT_EQ(state.since(), Instant{7});
    state.setServing(false, Instant{9});
    EXPECT_FALSE(state.serving());
    EXPECT_EQ(state.since(), std::nullopt);
}

// ---- /pair ----

class Pair : public Endpoint {
protected:
    // The message builders below read these fields at each call. A test starts another attempt by
    // changing nonce, or becomes another client by changing id.
    std::string id = randomToken(16);
    std::string privateKey = PairingCrypto::newPrivateKey();
    std::string publicKey = *PairingCrypto::derivedPublicKey(privateKey);
    std::string nonce = randomToken(16);

    // A valid first message for the current fields; tests alter a copy to make a single thing
    // wrong.
    JSONValue::Object commitBody() const {
        return {{"v", 2},
                {"client_id", id},
                {"client_key", publicKey},
                {"client_name", "Claude Code"},
                {"commit", PairingCrypto::commitment(id, publicKey, nonce)}};
    }
    // Carries the nonce itself, which must fit the commitment sent before, so the fields may not
    // change in between.
    JSONValue::Object revealBody() const { return {{"v", 2}, {"client_id", id}, {"client_key", publicKey}, {"reveal", nonce}}; }
    HTTPResponse send(JSONValue::Object body) { return pair(JSONValue(std::move(body)).encoded()); }
};

TEST_F(Pair, SizeAndMediaTypeComeFirst) {
    std::string body = JSONValue(commitBody()).encoded();
    // Blanks after the JSON value keep it valid, so 1024 bytes pass and one more gives 413 for
    // size alone.
    body.resize(1024, ' ');
    EXPECT_EQ(pair(body).status, 200);
    body.push_back(' ');
    EXPECT_EQ(pair(body), (HTTPResponse{413, {}, {}}));
    HTTPRequest text = request("/pair", "x");
    text.headers["content-type"] = "text/plain";
    EXPECT_EQ(endpoint->handle(text), (HTTPResponse{415, {}, {}}));
    // Both too large and of the wrong type: 415 shows that the media type is looked at before the
    // size.
    text.body = std::string(2000, 'x');
    EXPECT_EQ(endpoint->handle(text).status, 415);
    // One line for the accepted commit; these early refusals write none.
    EXPECT_EQ(log->take(), std::vector<std::string>{"info pair answer=reveal"});
}

TEST_F(Pair, MalformedBodiesAreRejected) {
    // Applies one change to a fresh copy of the valid commit, so each case has exactly one fault.
    const auto with = [&](auto change) {
        JSONValue::Object body = commitBody();
        change(body);
        return body;
    };
    JSONValue::Object revealWithCommit = revealBody();
    revealWithCommit.set("commit", PairingCrypto::commitment(id, publicKey, nonce));
    // A client ID has 22 characters, the length of 16 bytes in base64 without padding, so 21 and
    // 23 both fail. The version must be the integer 2: text "2" and JSONValue::number(2) are
    // refused. Unknown, missing and mixed keys fail too, as does a name of nothing but blanks and
    // control characters.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{"},
        {"not an object", "[]"},
        {"v as text", JSONValue(with([](auto& b) { b.set("v", "2"); })).encoded()},
        {"v of 3", JSONValue(with([](auto& b) { b.set("v", 3); })).encoded()},
        {"v as number", JSONValue(with([](auto& b) { b.set("v", JSONValue::number(2)); })).encoded()},
        {"extra key", JSONValue(with([](auto& b) { b.set("x", 1); })).encoded()},
        {"no name", JSONValue(with([](auto& b) { b.erase("client_name"); })).encoded()},
        {"reveal with commit", JSONValue(revealWithCommit).encoded()},
        {"id of 21", JSONValue(with([&](auto& b) { b.set("client_id", id.substr(1)); })).encoded()},
        {"id of 23", JSONValue(with([&](auto& b) { b.set("client_id", id + "A"); })).encoded()},
        {"id with +", JSONValue(with([&](auto& b) { b.set("client_id", "+" + id.substr(1)); })).encoded()},
        {"key not a key", JSONValue(with([](auto& b) { b.set("client_key", std::string(43, '_')); })).encoded()},
        {"commit too short", JSONValue(with([](auto& b) { b.set("commit", "abc"); })).encoded()},
        {"blank name", JSONValue(with([](auto& b) { b.set("client_name", " \t\x01 "); })).encoded()},
        {"name not text", JSONValue(with([](auto& b) { b.set("client_name", 5); })).encoded()},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(pair(body), (HTTPResponse{400, {}, {}}));
        EXPECT_EQ(log->take(), std::vector<std::string>{"info pair rejected status=400"});
    }
}

TEST_F(Pair, CommitThenReveal) {
    JSONValue::Object body = commitBody();
    // Longer than what is kept: the request shown to the user has the first 64 of these 100
    // letters.
    body.set("client_name", std::string(100, 'n'));
    const HTTPResponse first = send(body);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.headers, (decltype(first.headers){{"Content-Type", "application/json"}}));
    const JSONValue reply = JSONValue::parse(first.body);
    EXPECT_EQ(*reply.member("app_key"), JSONValue(registry->appPublicKey()));
    EXPECT_EQ(reply.member("status")->stringValue(), "reveal");
    // 16 random bytes take 22 characters in base64 without padding.
    EXPECT_EQ(reply.member("app_nonce")->stringValue()->size(), 22u);
    // A helper may repeat its commit, say after a lost reply. The same app nonce comes back, so
    // the pairing ID it computes stays the same.
    EXPECT_EQ(send(body), first);  // the same commit gets the same reply, byte for byte

    const HTTPResponse revealed = send(revealBody());
    EXPECT_EQ(revealed.body, R"({"status":"pending","v":2})");
    // The request appears for the user after the reveal, and the repeated commit hasn't doubled
    // it.
    const auto requests = registry->pendingRequests(now);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, std::string(64, 'n'));
    EXPECT_EQ(log->take(), (std::vector<std::string>{"info pair answer=reveal", "info pair answer=reveal",
                                                     "info reveal answer=pending"}));
}

TEST_F(Pair, AWrongRevealConsumesTheCommit) {
    ASSERT_EQ(send(commitBody()).status, 200);
    JSONValue::Object wrong = revealBody();
    // A well-formed nonce that doesn't fit the commitment, so it is refused for its value and not
    // its form.
    wrong.set("reveal", randomToken(16));
    EXPECT_EQ(send(wrong), (HTTPResponse{400, {}, {}}));
    // Even the right nonce now comes too late. One try per commit keeps a helper from testing
    // several nonces against the same app nonce.
    EXPECT_EQ(send(revealBody()), (HTTPResponse{409, {}, {}}));
    EXPECT_EQ(log->take(), (std::vector<std::string>{"info pair answer=reveal", "info reveal answer=rejected",
                                                     "info reveal answer=unknown"}));
}

TEST_F(Pair, ADeniedClientIsToldSo) {
    ASSERT_EQ(send(commitBody()).status, 200);
    ASSERT_EQ(send(revealBody()).status, 200);
    ASSERT_TRUE(registry->deny(id, now));
    // A new nonce makes this a new commit and not a repeat of the old one.
    nonce = randomToken(16);
    // The answer comes at the commit already and holds no app nonce, so there is nothing to
    // reveal.
    EXPECT_EQ(send(commitBody()).body, R"({"app_key":")" + registry->appPublicKey() + R"(","status":"denied","v":2})");
}

TEST_F(Pair, BusyAndConflict) {
    PairingLimits limits;
    limits.maxPending = 1;
    // The endpoint still holds the registry from SetUp, so it has to be rebuilt for the limit to
    // apply.
    registry = PairingRegistry::create(PairingCrypto::newPrivateKey(), {}, limits);
    makeEndpoint(replay);
    ASSERT_EQ(send(commitBody()).status, 200);
    JSONValue::Object otherKey = commitBody();
    // The same client ID with another key conflicts with the open commit and gives 409, not the
    // 429 of a full registry.
    otherKey.set("client_key", *PairingCrypto::derivedPublicKey(PairingCrypto::newPrivateKey()));
    EXPECT_EQ(send(otherKey).status, 409);
    // A different client finds the single place taken by a commit that hasn't even been revealed
    // yet.
    id = randomToken(16);
    EXPECT_EQ(send(commitBody()).status, 429);
    EXPECT_EQ(log->take(), (std::vector<std::string>{"info pair answer=reveal", "info pair answer=conflict",
                                                     "info pair answer=busy"}));
}

TEST_F(Pair, ATicketAllowsAtOnce) {
    std::vector<PairingChange> changes;
    // Set before the ticket is used, so the report of the change is caught. It refers to a local
    // vector that lives to the end of the test.
    registry->setOnChange([&](PairingChange change) { changes.push_back(change); });
    const std::string ticket = registry->issueTicket(now);
    const std::string appNonce(*JSONValue::parse(send(commitBody()).body).member("app_nonce")->stringValue());
    const std::string pairing = PairingCrypto::pairingID(id, publicKey, registry->appPublicKey(), appNonce, nonce);
    JSONValue::Object body = revealBody();
    // The ticket itself isn't sent. The proof is computed from ticket and pairing ID, so it fits
    // this one exchange.
    body.set("ticket", *PairingCrypto::helperTicketProof(ticket, pairing));
    const HTTPResponse allowed = send(body);
    // The app answers with a proof of its own over the same values, by which the helper can tell
    // that the app knows the ticket too.
    EXPECT_EQ(allowed.body,
              R"({"proof":")" + *PairingCrypto::appTicketProof(ticket, pairing) + R"(","status":"allowed","v":2})");
    EXPECT_EQ(changes, std::vector<PairingChange>{PairingChange::allowedByTicket});
    EXPECT_EQ(send(body).status, 409);  // its commit was consumed

    // A new client with a new commit, so the ticket is the one thing used a second time.
    nonce = randomToken(16);
    id = randomToken(16);
    ASSERT_EQ(send(commitBody()).status, 200);
    JSONValue::Object spent = revealBody();
    spent.set("ticket", *PairingCrypto::helperTicketProof(ticket, pairing));
    // A ticket allows one client; afterwards it counts as expired and no second client is let in.
    EXPECT_EQ(send(spent).body, R"({"status":"expired","v":2})");
    spent.set("ticket", "short");
    // The form of the proof is checked before the commit is looked up, which is why this gives 400
    // and is logged as a rejected message.
    EXPECT_EQ(send(spent).status, 400);
    EXPECT_EQ(log->take(), (std::vector<std::string>{"info pair answer=reveal", "info ticket answer=allowed",
                                                     "info ticket answer=unknown", "info pair answer=reveal",
                                                     "info ticket answer=expired", "info pair rejected status=400"}));
}

// The app removes a client again when it cannot store it (from the change report, before the reply
// is written): the helper is then answered as for a pairing that did not happen.
TEST_F(Pair, AClientRemovedByTheChangeReportIsNotAnsweredAllowed) {
    // Removes the client from inside the report, so the registry has to accept calls while it is
    // reporting a change.
    registry->setOnChange([&](PairingChange) { registry->remove(id); });
    const std::string ticket = registry->issueTicket(now);
    const std::string appNonce(*JSONValue::parse(send(commitBody()).body).member("app_nonce")->stringValue());
    const std::string pairing = PairingCrypto::pairingID(id, publicKey, registry->appPublicKey(), appNonce, nonce);
    JSONValue::Object byTicket = revealBody();
    byTicket.set("ticket", *PairingCrypto::helperTicketProof(ticket, pairing));
    // The ticket was right, but the endpoint must look at the client's state after the report, or
    // it would answer allowed for a client that is gone.
    EXPECT_EQ(send(byTicket).status, 409);

    // The same check on the second way to be allowed at once: a plain reveal without a ticket. The
    // ID can commit again because its entry was removed.
    registry->setAutoAllow(true);
    nonce = randomToken(16);
    ASSERT_EQ(send(commitBody()).status, 200);
    EXPECT_EQ(send(revealBody()).status, 409);
    // Neither attempt left an entry behind, in line with the two 409 answers.
    EXPECT_TRUE(registry->allowed().empty());
    EXPECT_EQ(log->take(), (std::vector<std::string>{"info pair answer=reveal", "info ticket answer=unknown",
                                                     "info pair answer=reveal", "info reveal answer=unknown"}));
}

}  // namespace
}  // namespace voxwell::mcp
