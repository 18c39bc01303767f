/*
 * Filters one HTTP request by path, verb, Host, Origin and the serving switch, then sends it down
 * the pairing or the MCP road. The MCP road looks up a session key, verifies the message, asks the
 * registry for access and spends the nonce, and only then runs the body. Refusals before the
 * message is verified go out bare; later replies carry a MAC made from the session key and the
 * request's nonce, except the two refusals by the replay guard. State that lasts between requests
 * sits in the shared registry, replay guard and endpoint state.
 */
#include "VoxwellMCP/service/MCPEndpoint.h"

#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/protocol/MCPVersion.h"
#include "VoxwellMCP/protocol/RPCMessage.h"
#include "platform/Unicode.h"

#include <array>
#include <utility>
#include <variant>

namespace voxwell::mcp {
namespace {

constexpr std::string_view jsonMediaType = "application/json";

HTTPResponse bare(int status) { return HTTPResponse{status, {}, {}}; }

// The view points into the request's own header map, so it must not outlive the request. An absent
// header gives nullopt, which differs from a header present with an empty value.
std::optional<std::string_view> header(const HTTPRequest& request, std::string_view name) {
    const auto found = request.headers.find(name);
    if (found == request.headers.end()) return std::nullopt;
    return std::string_view(found->second);
}

// Builds, for example, "request method=tools/call tool=get_transcript status=200 ms=12".
std::string requestLogLine(std::string_view method, std::string_view tool, int status, long long ms) {
    std::string line = "request method=";
    line.append(method).append(" tool=").append(tool);
    line.append(" status=").append(std::to_string(status)).append(" ms=").append(std::to_string(ms));
    return line;
}

}  // namespace

// Decides only how logRequest prints a method; a name missing here still reaches the server.
const std::set<std::string, std::less<>>& MCPEndpoint::knownMethods() {
    static const std::set<std::string, std::less<>> methods = {
        "initialize", "ping", "tools/list", "tools/call", "server/discover", "notifications/initialized",
        "notifications/cancelled"};
    return methods;
}

const std::set<std::string, std::less<>>& MCPEndpoint::knownTools() {
    static const std::set<std::string, std::less<>> tools = {"list_recordings", "get_transcript"};
    return tools;
}

MCPEndpoint::MCPEndpoint(PortSource port, std::shared_ptr<EndpointState> state,
                         std::shared_ptr<PairingRegistry> pairing, std::shared_ptr<ReplayGuard> replay,
                         std::shared_ptr<const MCPServer> server, Clock now, std::shared_ptr<EndpointLog> log)
    : port_(std::move(port)),
      state_(std::move(state)),
      pairing_(std::move(pairing)),
      replay_(std::move(replay)),
      server_(std::move(server)),
      now_(std::move(now)),
      log_(std::move(log)) {}

HTTPResponse MCPEndpoint::handle(const HTTPRequest& request) const {
    const bool isPair = request.path == "/pair";
    if (request.path != "/mcp" && !isPair) return bare(404);
    if (request.method != "POST") return HTTPResponse{405, {{"Allow", "POST"}}, {}};

    // Read once, so the Host check and the later message verification use the same port even if
    // the listener restarts in between.
    const std::uint16_t port = port_();
    const std::string portText = std::to_string(port);
    const std::array<std::string, 4> hosts = {"127.0.0.1:" + portText, "localhost:" + portText, "127.0.0.1",
                                              "localhost"};
    const std::optional<std::string_view> host = header(request, "host");
    bool hostAllowed = false;
    if (host) {
        // With port 8080, "LOCALHOST:8080" and plain "localhost" pass, while "localhost:9000" or a
        // missing Host ends in 403.
        const std::string lowered = platform::lowercased(*host);
        for (const std::string& allowed : hosts) hostAllowed = hostAllowed || lowered == allowed;
    }
    // A browser page always sends Origin; the helper never does.
    if (!hostAllowed || header(request, "origin")) return bare(403);

    // Checked after Host and Origin, so a request refused for those gets 403 whether or not the
    // app is serving.
    if (!state_->serving()) return bare(503);
    return isPair ? handlePair(request) : handleMCP(request, port);
}

HTTPResponse MCPEndpoint::handleMCP(const HTTPRequest& request, std::uint16_t port) const {
    // One instant serves verification, the registry and the replay guard, so they cannot disagree
    // about the time within a request.
    const platform::Instant now = now_();
    const std::optional<MessageAuth::Fields> fields = MessageAuth::parseAuthorization(header(request, "authorization"));
    std::optional<SessionKey> key;
    // Finding a key proves nothing yet: the fields are still only claims of the sender, and verify
    // below tests them against the body and port.
    if (fields) key = pairing_->credentials(fields->client, fields->publicKey, fields->pairing);
    if (!fields || !key) {
        info("auth rejected status=401 reason=format");
        return bare(401);
    }

    const MessageAuth::Verification verified =
        MessageAuth::verify(*fields, request.body, port, *key, now, state_->since());
    if (const auto* failure = std::get_if<MessageAuth::Failure>(&verified)) {
        info(std::string("auth rejected status=401 reason=").append(MessageAuth::rawValue(*failure)));
        // The reply stays unsigned because the sender has not proved the key. The extra header
        // goes only to a client the registry does not know, which sets that case apart from a
        // plain failed check.
        if (pairing_->isKnown(fields->client, now)) return bare(401);
        return HTTPResponse{401, {{std::string(MessageAuth::pairingHeader), "unknown"}}, {}};
    }
    const std::string& nonce = std::get<MessageAuth::Verified>(verified).nonce;

    // Asked only after the message is verified, so the pairing status is revealed only to a holder
    // of the session key, in a signed 403.
    const PairingAccess access = pairing_->access(fields->client, fields->publicKey, fields->pairing, now);
    if (access != PairingAccess::allowed) {
        info(std::string("auth rejected status=403 reason=").append(rawValue(access)));
        return sign(403, JSONValue::object({{"pairing", rawValue(access)}}).encoded(), nonce, *key);
    }

    // Comes after verification and access, so messages refused there take no place in the guard,
    // and before the server runs, so a repeated nonce gets 401 without its body being run again.
    switch (replay_->admit(nonce, now)) {
        case ReplayGuard::Admission::replayed:
            info("auth rejected status=401 reason=replay");
            return bare(401);
        case ReplayGuard::Admission::full:
            log_->write(LogLevel::error, "auth rejected status=503 reason=replay");
            return bare(503);
        case ReplayGuard::Admission::admitted:
            break;
    }

    // Linux has no process activity to hold while answering: nothing suspends or ends the app here.
    const auto start = std::chrono::steady_clock::now();
    // From here each outcome, errors included, is logged and signed. A 415 or a version 400 leaves
    // the body empty, and a request without the version header is accepted.
    int status = 200;
    std::string body;
    const std::optional<std::string_view> version = header(request, "mcp-protocol-version");
    if (!isJSONContent(request)) {
        status = 415;
    } else if (version && !MCPVersion::supported().contains(*version)) {
        status = 400;
    } else {
        MCPReply reply = server_->handle(request.body);
        switch (reply.kind()) {
            case MCPReply::Kind::message: status = 200; break;
            case MCPReply::Kind::badRequest: status = 400; break;
            case MCPReply::Kind::accepted: status = 202; break;
        }
        body = reply.bytes();
    }
    logRequest(request.body, status, start);
    return sign(status, std::move(body), nonce, *key);
}

// "Application/JSON ; charset=utf-8" is cut at the semicolon, trimmed and lowercased to a match. A
// missing header, or one made only of semicolons, gives false.
bool MCPEndpoint::isJSONContent(const HTTPRequest& request) {
    const std::optional<std::string_view> value = header(request, "content-type");
    if (!value) return false;
    // The first piece between semicolons that is not empty.
    std::string_view rest = *value;
    while (!rest.empty() && rest.front() == ';') rest.remove_prefix(1);
    if (rest.empty()) return false;
    const std::string_view first = rest.substr(0, rest.find(';'));
    return platform::lowercased(platform::trimmedSpacesAndTabs(first)) == jsonMediaType;
}

HTTPResponse MCPEndpoint::sign(int status, std::string body, std::string_view nonce, const SessionKey& key) {
    HTTPResponse response{status, {}, {}};
    if (status == 200 || (status == 403 && !body.empty())) {
        response.headers.emplace_back("Content-Type", std::string(jsonMediaType));
    }
    // The MAC covers the status and the body, so it is computed before the body is moved into the
    // response; changing either afterwards would invalidate it.
    response.headers.emplace_back(std::string(MessageAuth::macHeader),
                                  MessageAuth::responseMAC(status, body, nonce, key));
    response.body = std::move(body);
    return response;
}

void MCPEndpoint::logRequest(std::string_view body, int status, std::chrono::steady_clock::time_point start) const {
    // Only names from the two fixed sets, "other", "response" and "-" reach the log.
    std::string_view method = "-";
    std::string_view tool = "-";
    // The body is parsed again just for the log. One that does not parse keeps "-" for both names,
    // and parsed must stay alive until the line is built because the names may be views into it.
    const auto parsed = RPCMessage::parse(body);
    if (const auto* message = std::get_if<RPCMessage>(&parsed)) {
        if (message->response()) {
            method = "response";
        } else {
            const std::string_view name = *message->method();
            method = knownMethods().contains(name) ? name : std::string_view("other");
            // A message that is no response is a request or else a notification, so params come
            // from whichever of the two it holds.
            const std::optional<JSONValue>& params =
                message->request() ? message->request()->params : message->notification()->params;
            if (name == "tools/call" && params) {
                if (const JSONValue* toolName = params->member("name")) {
                    if (const auto text = toolName->stringValue()) {
                        tool = knownTools().contains(*text) ? *text : std::string_view("other");
                    }
                }
            }
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The cast cuts off fractions: 1.9 ms is logged as 1. The clock started after authentication,
    // so that work is not counted.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    info(requestLogLine(method, tool, status, static_cast<long long>(ms)));
}

}  // namespace voxwell::mcp
