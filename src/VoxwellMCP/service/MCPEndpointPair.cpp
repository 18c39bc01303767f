// The /pair road of MCPEndpoint: the commit, reveal and ticket exchanges, told apart by the exact
// set of keys in the small JSON body.
#include "VoxwellMCP/service/MCPEndpoint.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/protocol/ClientName.h"

#include <algorithm>
#include <set>
#include <vector>

namespace voxwell::mcp {
namespace {

// Both the "v" that handlePair demands and the "v" that pairReply writes, so changing it changes
// both directions at once.
constexpr std::int64_t protocolVersion = 2;

using KeySet = std::set<std::string_view>;

// The keys are views into the object, so the set must not outlive it.
KeySet keysOf(const JSONValue::Object& object) {
    KeySet keys;
    for (const auto& member : object) keys.insert(member.first);
    return keys;
}

const KeySet& commitKeys() {
    static const KeySet keys = {"v", "client_id", "client_name", "client_key", "commit"};
    return keys;
}
const KeySet& ticketKeys() {
    static const KeySet keys = {"v", "client_id", "client_key", "reveal", "ticket"};
    return keys;
}
// This is the ticket set without "ticket". The sets are compared for equality, not inclusion, so a
// ticket body cannot pass as a reveal, whatever the order of the tests.
const KeySet& revealKeys() {
    static const KeySet keys = {"v", "client_id", "client_key", "reveal"};
    return keys;
}

// A missing member and one that is not a string both give nullopt, so callers reject them alike.
std::optional<std::string_view> text(const JSONValue& body, std::string_view key) {
    const JSONValue* member = body.member(key);
    return member ? member->stringValue() : std::nullopt;
}

/// A 200 with the reply object; "v" is added here.
HTTPResponse pairReply(JSONValue::Object members) {
    members.set("v", protocolVersion);
    return HTTPResponse{200, {{"Content-Type", "application/json"}}, JSONValue(std::move(members)).encoded()};
}

HTTPResponse bare(int status) { return HTTPResponse{status, {}, {}}; }

/// Whether the client that the registry just allowed is still allowed once the change was reported:
/// the app removes a client again when it cannot store it, and the helper must then be answered as
/// for a pairing that did not happen, never be told it may read.
bool stillAllowed(PairingRegistry& registry, std::string_view clientID, std::string_view clientKey) {
    const std::vector<AllowedClient> allowed = registry.allowed();
    return std::any_of(allowed.begin(), allowed.end(), [&](const AllowedClient& client) {
        // Both must match: an allowed client with the same id but another key does not count.
        return client.id == clientID && client.publicKey == clientKey;
    });
}

}  // namespace

// Callers use this for every malformed body, and neither the log line nor the empty 400 tells
// which check failed.
HTTPResponse MCPEndpoint::rejectPair() const {
    info("pair rejected status=400");
    return bare(400);
}

HTTPResponse MCPEndpoint::handlePair(const HTTPRequest& request) const {
    if (!isJSONContent(request)) return bare(415);
    // Checked before parsing, so an oversized body is not parsed; 1024 bytes pass and 1025 give
    // 413.
    if (request.body.size() > maxPairBody) return bare(413);

    JSONValue body;
    try {
        body = JSONValue::parse(request.body);
    } catch (const JSONParseError&) {
        return rejectPair();
    }
    const JSONValue::Object* object = body.objectValue();
    if (!object) return rejectPair();

    const JSONValue* version = body.member("v");
    // The kind is tested first, so a string "2" is refused before its integer value is read.
    if (!version || version->kind() != JSONValue::Kind::integer || version->intValue() != protocolVersion) {
        return rejectPair();
    }
    // This view and clientKey may point into body, which stays alive here until the chosen
    // exchange has returned.
    const std::optional<std::string_view> clientID = text(body, "client_id");
    if (!clientID || !PairingCrypto::isValidShortToken(*clientID)) return rejectPair();
    const std::optional<std::string_view> clientKey = text(body, "client_key");
    if (!clientKey || !PairingCrypto::publicKey(*clientKey)) return rejectPair();

    // One key too many or too few matches no set and is rejected, so a new optional field needs a
    // key set of its own.
    const KeySet keys = keysOf(*object);
    if (keys == commitKeys()) return pairCommit(body, *clientID, *clientKey);
    if (keys == ticketKeys()) return pairTicket(body, *clientID, *clientKey);
    if (keys == revealKeys()) return pairReveal(body, *clientID, *clientKey);
    return rejectPair();
}

HTTPResponse MCPEndpoint::pairCommit(const JSONValue& body, std::string_view clientID,
                                     std::string_view clientKey) const {
    const std::optional<std::string_view> commitment = text(body, "commit");
    if (!commitment || !PairingCrypto::isValidLongToken(*commitment)) return rejectPair();
    // The sanitized name, not the raw text, is what goes to the registry; a name that sanitize
    // refuses rejects the whole commit.
    const std::optional<std::string> name = ClientName::sanitize(text(body, "client_name"));
    if (!name) return rejectPair();

    const CommitAnswer answer = pairing_->commit(clientID, *name, clientKey, *commitment, now_());
    switch (answer.kind()) {
        case CommitAnswer::Kind::reveal:
            info("pair answer=reveal");
            return pairReply({{"app_key", pairing_->appPublicKey()},
                                {"app_nonce", answer.appNonce()},
                                {"status", "reveal"}});
        // Still a 200 with the app key, but without the app_nonce that only the reveal answer
        // carries.
        case CommitAnswer::Kind::denied:
            info("pair answer=denied");
            return pairReply({{"app_key", pairing_->appPublicKey()}, {"status", "denied"}});
        case CommitAnswer::Kind::busy:
            info("pair answer=busy");
            return bare(429);
        case CommitAnswer::Kind::conflict:
            info("pair answer=conflict");
            return bare(409);
    }
    // Answers a kind that no case above names as a conflict, so the function still returns a
    // reply.
    return bare(409);
}

HTTPResponse MCPEndpoint::pairReveal(const JSONValue& body, std::string_view clientID,
                                     std::string_view clientKey) const {
    const std::optional<std::string_view> clientNonce = text(body, "reveal");
    if (!clientNonce || !PairingCrypto::isValidShortToken(*clientNonce)) return rejectPair();

    RevealAnswer answer = pairing_->reveal(clientID, clientKey, *clientNonce, now_());
    // Turned into unknown before logging and replying, so the log says "unknown" and the client
    // gets 409 instead of a 200 with status "allowed".
    if (answer == RevealAnswer::allowed && !stillAllowed(*pairing_, clientID, clientKey)) answer = RevealAnswer::unknown;
    info(std::string("reveal answer=").append(rawValue(answer)));
    switch (answer) {
        case RevealAnswer::pending:
        case RevealAnswer::allowed:
        // These three are regular outcomes, told apart by "status" in a 200 body. The other two
        // are bare error codes without a body.
        case RevealAnswer::denied: return pairReply({{"status", rawValue(answer)}});
        case RevealAnswer::rejected: return bare(400);
        case RevealAnswer::unknown: return bare(409);
    }
    return bare(409);
}

HTTPResponse MCPEndpoint::pairTicket(const JSONValue& body, std::string_view clientID,
                                     std::string_view clientKey) const {
    const std::optional<std::string_view> clientNonce = text(body, "reveal");
    // Both tokens are checked for form before redeem is called, so a malformed one causes no
    // change in the registry.
    if (!clientNonce || !PairingCrypto::isValidShortToken(*clientNonce)) return rejectPair();
    const std::optional<std::string_view> proof = text(body, "ticket");
    if (!proof || !PairingCrypto::isValidLongToken(*proof)) return rejectPair();

    RedeemAnswer answer = pairing_->redeem(clientID, clientKey, *clientNonce, *proof, now_());
    // Replacing the whole answer also drops its proof, so a client that was removed again gets a
    // bare 409 and nothing it could take for a completed pairing.
    if (answer.kind() == RedeemAnswer::Kind::allowed && !stillAllowed(*pairing_, clientID, clientKey)) {
        answer = RedeemAnswer::unknown();
    }
    switch (answer.kind()) {
        case RedeemAnswer::Kind::allowed:
            info("ticket answer=allowed");
            // Only this answer carries a proof; expired and denied are also 200 replies, but with
            // the status alone.
            return pairReply({{"proof", answer.proof()}, {"status", "allowed"}});
        case RedeemAnswer::Kind::expired:
            info("ticket answer=expired");
            return pairReply({{"status", "expired"}});
        case RedeemAnswer::Kind::denied:
            info("ticket answer=denied");
            return pairReply({{"status", "denied"}});
        case RedeemAnswer::Kind::rejected:
            info("ticket answer=rejected");
            return bare(400);
        case RedeemAnswer::Kind::unknown:
            info("ticket answer=unknown");
            return bare(409);
    }
    return bare(409);
}

}  // namespace voxwell::mcp
