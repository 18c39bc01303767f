// Fuzzes the app-side endpoint with what a peer controls: whole HTTP requests (request line, Host,
// Origin, Authorization and the other headers), /pair bodies, and tool calls that carry a valid
// signature, so that the tool arguments behind authentication are reached. The app's key and its one
// allowed client are those of a real pairing between the helper and the stand-in app; the seeds
// are the requests that helper sent, and they verify at the fixed port and clock below.
//
// The first byte chooses the road: 0 a raw request, 1 /pair bodies (one a line), 2 a body signed here. Every
// reply must have a status the endpoint can give, and every signed status a MAC that verifies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "VoxwellCore/transcript/TranscriptDocument.h"
#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/ReplayGuard.h"
#include "VoxwellMCP/protocol/MCPLibrary.h"
#include "VoxwellMCP/protocol/MCPServer.h"
#include "VoxwellMCP/service/EndpointLog.h"
#include "VoxwellMCP/service/EndpointState.h"
#include "VoxwellMCP/service/HTTPParse.h"
#include "VoxwellMCP/service/MCPEndpoint.h"
#include "VoxwellMCP/service/PairingRegistry.h"

namespace {

using namespace voxwell;
using namespace voxwell::mcp;

constexpr std::uint16_t port = 45991;
constexpr double now = 1798303401.5;  // the time stamp of the seeds
constexpr const char* appKey = "9NwIwhEVhBWaZXwykggJQprNB58u2-Aq2D1h2nH7U7g";
const AllowedClient client{"lycNkR4rG6WvaQ8Jp-4DVA", "Claude Code", "YaLB8EshRdrYXSZpdUpVgxV5IbhyomZmHck_suxRz2A",
                           "HScYsyN3RnNH6t4MvYoCtRyTJ2zBKUg-PKFlZoBqV_w", platform::Instant{1798303401.28}};

void require(bool condition) {
    if (!condition) std::abort();
}

struct QuietLog final : EndpointLog {
    void write(LogLevel, std::string_view) override {}
};

/// One recording, whatever is asked: enough for every tool's arguments to be read and answered.
class OneRecording final : public MCPLibrary {
public:
    OneRecording() {
        transcript_ = std::make_shared<MCPTranscript>();
        MCPRecordingSummary& summary = transcript_->summary;
        summary.id = *platform::Uuid::parse("0B9E7F5A-1C2D-4E3F-9A8B-7C6D5E4F3A2B");
        summary.title = "Q3 planning offsite";
        summary.createdAt = platform::Instant{1772441100};
        summary.duration = 3725;
        summary.tags = {"work"};
        summary.speakers = {{"S1", 1, "Priya", MCPNameStatus::named, std::nullopt, false, std::nullopt},
                            {"S2", 2, "Speaker 2", MCPNameStatus::suggested, "Sam", false, std::nullopt}};
        transcript_->document = core::TranscriptDocument::decode(
            R"({"version":1,"words":[],"asrModelID":"m","turns":[)"
            R"({"id":"00000000-0000-0000-0000-000000000001","speakerKey":"S1","range":{"start":0,"end":60},"hasOverlap":false,)"
            R"("words":[{"text":"Welcome","range":{"start":0,"end":1},"isOverlap":false},{"text":"everyone.","range":{"start":1,"end":2},"isOverlap":false}]},)"
            R"({"id":"00000000-0000-0000-0000-000000000002","speakerKey":"S2","range":{"start":60,"end":3700},"hasOverlap":true,)"
            R"("words":[{"text":"Onboarding","range":{"start":60,"end":61},"isOverlap":true},{"text":"first.","range":{"start":61,"end":62},"isOverlap":false}]}]})");
    }
    MCPRecordingPage recordings(const MCPRecordingQuery& query) override {
        MCPRecordingPage page;
        page.total = 1;
        if (query.offset == 0 && query.limit > 0) page.items.push_back(transcript_->summary);
        if (query.tag) page.knownTags = std::vector<std::string>{"work"};
        return page;
    }
    std::shared_ptr<const MCPTranscript> transcript(const platform::Uuid&) override { return transcript_; }

private:
    std::shared_ptr<MCPTranscript> transcript_;
};

struct World {
    std::shared_ptr<PairingRegistry> registry = PairingRegistry::create(appKey, {client});  // for the key only
    std::shared_ptr<EndpointState> state = std::make_shared<EndpointState>(true);
    std::shared_ptr<const MCPServer> server = std::make_shared<MCPServer>(
        "1.0.0", std::make_shared<OneRecording>(), [] { return std::string("Europe/Berlin"); });
    std::shared_ptr<QuietLog> log = std::make_shared<QuietLog>();
    ClientCredentials credentials;

    World() {
        require(registry != nullptr);
        credentials = {client.id, client.publicKey, client.pairing,
                       *registry->credentials(client.id, client.publicKey, client.pairing)};
    }
};

World& world() {
    static World made;
    return made;
}

void check(const MCPEndpoint& endpoint, const HTTPRequest& request) {
    World& w = world();
    const HTTPResponse reply = endpoint.handle(request);
    switch (reply.status) {
        case 200: case 202: case 400: case 401: case 403: case 404: case 405: case 409: case 413: case 415:
        case 429: case 503: break;
        default: std::abort();
    }
    require(!reply.serialize().empty());
    const auto mac = std::find_if(reply.headers.begin(), reply.headers.end(),
                                  [](const auto& header) { return header.first == MessageAuth::macHeader; });
    const bool signedReply = mac != reply.headers.end();
    if (signedReply || (request.path == "/mcp" && (reply.status == 200 || reply.status == 202))) {
        const auto fields = MessageAuth::parseAuthorization(
            request.headers.contains("authorization")
                ? std::optional<std::string_view>(request.headers.at("authorization"))
                : std::nullopt);
        require(signedReply && fields.has_value());
        require(MessageAuth::verifyResponse(mac->second, reply.status, reply.body, fields->nonce, w.credentials.key));
    }
    if (request.path == "/pair") require(!signedReply);
}

HTTPRequest post(std::string path, std::string body) {
    HTTPRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.headers = {{"host", "127.0.0.1:" + std::to_string(port)}, {"content-type", "application/json"}};
    request.body = std::move(body);
    return request;
}

/// A fresh registry and replay guard per input, so that no input depends on the ones before it.
/// The /pair road starts with no client allowed, so that a commit and what follows it are reached.
MCPEndpoint endpointFor(bool withClient) {
    World& w = world();
    auto registry = PairingRegistry::create(appKey, withClient ? std::vector<AllowedClient>{client}
                                                               : std::vector<AllowedClient>{});
    return MCPEndpoint([] { return port; }, w.state, std::move(registry), std::make_shared<ReplayGuard>(121, 1000),
                       w.server, [] { return platform::Instant{now}; }, w.log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    switch (bytes[0] % 3) {
        case 0: {
            const HTTPParse parsed = HTTPParse::parse(data, HTTPParse::headerWindow, HTTPParse::largestBody);
            if (const auto* request = std::get_if<HTTPParse::Request>(&parsed.answer)) {
                check(endpointFor(request->request.path != "/pair"), request->request);
            }
            break;
        }
        case 1: {
            // One /pair body a line, in order, to one registry: a commit, then its reveal or ticket.
            const MCPEndpoint endpoint = endpointFor(false);
            for (std::size_t start = 0; start <= data.size();) {
                const std::size_t end = std::min(data.find('\n', start), data.size());
                check(endpoint, post("/pair", std::string(data.substr(start, end - start))));
                start = end + 1;
            }
            break;
        }
        case 2: {
            HTTPRequest request = post("/mcp", std::string(data));
            request.headers["accept"] = "application/json";
            request.headers["mcp-protocol-version"] = "2025-06-18";
            request.headers["authorization"] = MessageAuth::sign(data, world().credentials, port,
                                                                 platform::Instant{now}, MessageAuth::makeNonce());
            check(endpointFor(true), request);
            break;
        }
    }
    return 0;
}
