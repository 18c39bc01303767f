/*
 * Posts requests to the app on the loopback address and turns each outcome, whether a network
 * failure, a status code or a body, into one AppReply or PairReply. For /mcp, send draws a nonce,
 * signs the body with it, posts, and passes the same nonce and key to classifyMCP to check the
 * answer's MAC. For /pair, pairCommit and pairReveal share postPair, and classifyPair uses the
 * PairStep they name to decide which body shapes count as an answer. The classifiers keep no
 * state, and JSON that does not parse becomes an ordinary reply value instead of an exception.
 */
#include "VoxwellMCP/helper/URLSessionAppTransport.h"

#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Instant.h"

#include <initializer_list>
#include <string>

namespace voxwell::mcp {
namespace {

using platform::HttpFailure;
using platform::HttpFailureKind;
using platform::HttpResponse;
using platform::HttpResult;

std::string urlFor(std::uint16_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

std::optional<JSONValue> parsedJSON(std::string_view bytes) {
    try {
        return JSONValue::parse(bytes);
    } catch (const JSONParseError&) {
        // Only parse errors end here; any other exception passes through to the caller.
        return std::nullopt;
    }
}

// The object's member names are exactly these, no more and no fewer.
bool hasExactly(const JSONValue::Object& object, std::initializer_list<std::string_view> keys) {
    // With the sizes equal, finding every listed key leaves no room for an extra member. This
    // needs the listed keys to be distinct.
    if (object.size() != keys.size()) return false;
    for (auto key : keys)
        if (!object.contains(key)) return false;
    return true;
}

// A missing member and one that is not a string both give nullopt. The result is a view, so the
// parsed JSON must outlive it.
std::optional<std::string_view> stringMember(const JSONValue::Object& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    return value ? value->stringValue() : std::nullopt;
}

// Only 200, 202 and 403 get as far as the MAC check; the other statuses are decided without
// reading the body.
AppReply classifyMCP(const HttpResult& result, std::string_view nonce, const SessionKey& key) {
    if (const auto* failure = std::get_if<HttpFailure>(&result)) {
        switch (failure->kind) {
        case HttpFailureKind::refused: return AppReply::refused();
        case HttpFailureKind::lost: return AppReply::connectionLost();
        case HttpFailureKind::timedOut: return AppReply::timedOut();
        case HttpFailureKind::notHTTP: return AppReply::httpError(0);
        // Library codes are shown negated, so that they never read as an HTTP status.
        case HttpFailureKind::other: return AppReply::httpError(-failure->code);
        }
        // Every listed kind returns above, so this is reached only by a kind value outside the
        // enumeration.
        return AppReply::httpError(0);
    }
    const auto& response = std::get<HttpResponse>(result);
    const int status = response.status;
    switch (status) {
    case 200:
    case 202:
    case 403: {
        // The MAC is checked over the body, so without one there is nothing to verify. This comes
        // first for 403 too.
        if (!response.body) return AppReply::impostor();
        const auto mac = response.header(MessageAuth::macHeader);
        // The status is part of the check, along with the body and this request's nonce, so the
        // arguments must be the values received, unaltered.
        const bool signedByApp =
            MessageAuth::verifyResponse(mac ? std::optional<std::string_view>(*mac) : std::nullopt,
                                        status, *response.body, nonce, key);
        // No content of an unverified body is passed on: 200 and 202 become impostor, while 403
        // keeps just its status.
        if (!signedByApp) return status == 403 ? AppReply::httpError(403) : AppReply::impostor();
        if (status == 202) return AppReply::accepted();
        if (status == 200) return AppReply::message(*response.body);
        // Each step passes an empty result to the next, so bad JSON, a non-object, a missing
        // "pairing" and an unknown state all end as httpError(403).
        const auto json = parsedJSON(*response.body);
        const auto* object = json ? json->objectValue() : nullptr;
        const auto text = object ? stringMember(*object, "pairing") : std::nullopt;
        const auto state = text ? parsePairingState(*text) : std::nullopt;
        return state ? AppReply::pairing(*state) : AppReply::httpError(403);
    }
    case 401: {
        const auto pairing = response.header(MessageAuth::pairingHeader);
        // An absent header compares unequal to "unknown" and so gives unauthorized.
        return pairing == "unknown" ? AppReply::unknownClient() : AppReply::unauthorized();
    }
    case 503:
        return AppReply::notServing();
    default:
        return AppReply::httpError(status);
    }
}

// Accepts two shapes: a reveal with four members or a denial with three. Both need a valid app
// key, and an extra member makes either one invalid.
PairReply readCommitReply(const JSONValue::Object& body) {
    const auto status = stringMember(body, "status");
    const auto appKey = stringMember(body, "app_key");
    if (hasExactly(body, {"v", "status", "app_key", "app_nonce"})) {
        const auto appNonce = stringMember(body, "app_nonce");
        // When a check here fails, control falls through, but a four-member object cannot match
        // the three-member shape below and ends as invalid.
        if (status == "reveal" && appKey && PairingCrypto::isValidPublicKey(*appKey) && appNonce &&
            PairingCrypto::isValidShortToken(*appNonce)) {
            return PairReply::reveal(std::string(*appKey), std::string(*appNonce));
        }
    }
    if (hasExactly(body, {"v", "status", "app_key"}) && status == "denied" && appKey) {
        return PairingCrypto::isValidPublicKey(*appKey) ? PairReply::status(PairStatus::denied)
                                                        : PairReply::invalid();
    }
    return PairReply::invalid();
}

// The same body means different things with and without a ticket, so the caller must say which
// kind of reveal it sent.
PairReply readRevealReply(const JSONValue::Object& body, bool carriedTicket) {
    const auto status = stringMember(body, "status");
    if (!carriedTicket) {
        const auto verdict = status && hasExactly(body, {"v", "status"}) ? parsePairStatus(*status)
                                                                         : std::nullopt;
        return verdict ? PairReply::status(*verdict) : PairReply::invalid();
    }
    // With a ticket, "allowed" must bring a proof. A bare {"v", "status": "allowed"} skips this
    // branch, matches neither word below and ends as invalid.
    if (hasExactly(body, {"v", "status", "proof"}) && status == "allowed") {
        const auto proof = stringMember(body, "proof");
        // This tests the token's format; the proof itself is handed to the caller in the reply.
        if (proof && PairingCrypto::isValidLongToken(*proof)) {
            return PairReply::allowedByTicket(std::string(*proof));
        }
    }
    if (hasExactly(body, {"v", "status"})) {
        if (status == "expired") return PairReply::ticketExpired();
        if (status == "denied") return PairReply::status(PairStatus::denied);
    }
    return PairReply::invalid();
}

// The request a /pair answer belongs to. It matters because "denied" must come with app_key after
// a commit but without it after a reveal.
enum class PairStep { commit, reveal, ticketReveal };

PairReply classifyPair(const HttpResult& result, PairStep step) {
    if (const auto* failure = std::get_if<HttpFailure>(&result)) {
        switch (failure->kind) {
        case HttpFailureKind::refused: return PairReply::refused();
        case HttpFailureKind::lost: return PairReply::connectionLost();
        case HttpFailureKind::timedOut: return PairReply::timedOut();
        // Both kinds become invalid and the library code is dropped, unlike in classifyMCP.
        case HttpFailureKind::notHTTP:
        case HttpFailureKind::other: return PairReply::invalid();
        }
        return PairReply::invalid();
    }
    const auto& response = std::get<HttpResponse>(result);
    // Only 200 goes on to the body; the other statuses are settled by their number alone.
    switch (response.status) {
    case 409: return PairReply::conflict();
    case 429: return PairReply::busy();
    case 503: return PairReply::notServing();
    case 200: break;
    default: return PairReply::invalid();
    }
    if (!response.body) return PairReply::invalid();
    const auto json = parsedJSON(*response.body);
    // This pointer leads into json, which has to stay alive until the readers below have copied
    // out their strings.
    const auto* body = json ? json->objectValue() : nullptr;
    // The format version must be the integer 2: not "2", not 2.0 (intValue would take 2.0).
    const JSONValue* version = body ? body->find("v") : nullptr;
    // A null version also covers unreadable JSON and a body that is not an object, so body can be
    // dereferenced after this test.
    if (!version || version->kind() != JSONValue::Kind::integer || version->intValue() != 2) {
        return PairReply::invalid();
    }
    return step == PairStep::commit ? readCommitReply(*body)
                                    : readRevealReply(*body, step == PairStep::ticketReveal);
}

}  // namespace

// The limit is stored as given, even when negative, so maxResponse() returns the caller's value;
// send does the clamping.
URLSessionAppTransport::URLSessionAppTransport(std::int64_t maxResponse,
                                               std::chrono::duration<double> timeout)
    : maxResponse_(maxResponse), session_(timeout) {}

AppReply URLSessionAppTransport::send(std::string_view body, std::string_view protocolVersion,
                                      std::uint16_t port, const ClientCredentials& credentials,
                                      std::stop_token stop) const {
    // Drawn first and kept: the reply's MAC must cover this very nonce.
    const std::string nonce = MessageAuth::makeNonce();
    platform::HttpPost request;
    request.url = urlFor(port, "/mcp");
    // The signature is made over the same body that is posted below, and over the port, so neither
    // may change between signing and sending.
    request.headers = {
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"MCP-Protocol-Version", std::string(protocolVersion)},
        {"Authorization",
         MessageAuth::sign(body, credentials, port, platform::Instant::now(), nonce)},
    };
    request.body = body;
    // A negative limit becomes 0 before it can reach the unsigned type, where -1 would wrap to the
    // largest size_t and lift the cap.
    request.bodyLimit = maxResponse_ > 0 ? std::size_t(maxResponse_) : 0;
    return classifyMCP(session_.post(request, stop), nonce, credentials.key);
}

// Pairing posts carry no Authorization header, and their cap is the fixed maxPairResponse, not
// maxResponse_.
platform::HttpResult URLSessionAppTransport::postPair(std::string_view body, std::uint16_t port,
                                                      std::stop_token stop) const {
    platform::HttpPost request;
    request.url = urlFor(port, "/pair");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    request.bodyLimit = maxPairResponse;
    return session_.post(request, stop);
}

PairReply URLSessionAppTransport::pairCommit(const PairingRequest& request, std::uint16_t port,
                                             std::stop_token stop) const {
    // The temporary JSON body lives until the end of this full expression, so the view postPair
    // receives stays valid during the blocking exchange.
    return classifyPair(postPair(request.jsonBody(), port, stop), PairStep::commit);
}

PairReply URLSessionAppTransport::pairReveal(const PairingReveal& reveal, std::uint16_t port,
                                             std::stop_token stop) const {
    // The step follows from the reveal that was sent: with a ticket proof the answer may carry a
    // proof of its own, which the plain step would refuse as an extra member.
    return classifyPair(postPair(reveal.jsonBody(), port, stop),
                        reveal.ticketProof ? PairStep::ticketReveal : PairStep::reveal);
}

}  // namespace voxwell::mcp
