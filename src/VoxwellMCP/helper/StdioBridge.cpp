/*
 * Sends a signed request line over the app's ports and turns what comes back into one result or
 * reply line. The send tries the last good port first, stops at the first usable reply, and
 * otherwise boils the failures of all ports down to one result by a fixed priority. Public methods
 * take the mutex, while overloads with a Lock parameter expect it held. Transport calls and sleeps
 * release it, so other requests may change the shared state in between.
 */
#include "VoxwellMCP/helper/StdioBridge.h"

#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/OneLineReply.h"
#include "VoxwellMCP/protocol/MCPVersion.h"
#include "VoxwellMCP/protocol/RPCEncode.h"
#include "platform/Crypto.h"

#include <algorithm>

namespace voxwell::mcp {

// The failure travels as an ordinary JSON-RPC result whose tool content is flagged as an error,
// not as an RPC error object.
std::string toolErrorLine(std::string_view text, const RPCID& id) {
    return RPCEncode::result(id, MCPServer::toolResult(text, true));
}

std::optional<std::string> replyForAppReply(const AppReply& reply, const RPCID& id,
                                            const HelperIdentity& identity) {
    switch (reply.kind()) {
    case AppReply::Kind::message:
        if (auto line = oneLineReply(reply.body())) return line;
        // The app answered, but its body gave no single line to write, so the request still gets
        // an error reply under status 200.
        return toolErrorLine(BridgeMessages::httpErrorText(200), id);
    case AppReply::Kind::accepted:
        return std::nullopt;
    case AppReply::Kind::pairing:
        if (reply.pairingState() == PairingState::pending) {
            const auto code = HelperIdentityStore::confirmationCode(identity);
            // A code that cannot be had does not hold back the reply; the waiting message goes out
            // regardless.
            return toolErrorLine(BridgeMessages::stillWaiting(code.value_or("")), id);
        }
        if (reply.pairingState() == PairingState::denied) {
            return toolErrorLine(BridgeMessages::denied, id);
        }
        return toolErrorLine(BridgeMessages::notAccepted, id);
    // sendToApp wraps only message, pairing and accepted as replies, so the other kinds share the
    // general refusal.
    default:
        return toolErrorLine(BridgeMessages::notAccepted, id);
    }
}

// For the client name presence is what counts: a client given as empty text still fixes the name.
StdioBridge::StdioBridge(std::unique_ptr<AppTransport> transport,
                         std::unique_ptr<AppLaunching> launcher, HelperIdentityStore identities,
                         std::vector<std::uint16_t> ports, std::string version,
                         Durations durations, std::optional<std::string> client,
                         std::optional<std::string> ticket)
    : transport_(std::move(transport)),
      launcher_(std::move(launcher)),
      identities_(std::move(identities)),
      ports_(ports.empty() ? std::vector<std::uint16_t>(WellKnownPorts::all.begin(),
                                                        WellKnownPorts::all.end())
                           : std::move(ports)),
      local_(std::move(version)),
      durations_(durations),
      nameIsFixed_(client.has_value()),
      ticket_(std::move(ticket)),
      protocolVersion_(MCPVersion::latest),
      clientName_(client ? std::move(*client) : std::string("Claude")) {}

StdioBridge::~StdioBridge() {
    // The tasks' threads take the mutex; ask them to stop before they are joined.
    if (settingUp_) settingUp_->cancel();
    if (launching_) launching_->cancel();
}

std::vector<std::uint16_t> StdioBridge::orderedPorts() {
    Lock lock(mutex_);
    return orderedPorts(lock);
}

std::vector<std::uint16_t> StdioBridge::orderedPorts(const Lock&) const {
    if (!lastGoodPort_ || std::find(ports_.begin(), ports_.end(), *lastGoodPort_) == ports_.end()) {
        return ports_;
    }
    // With ports 41873, 44729 and 47461 and 47461 the last good one, the order becomes 47461,
    // 41873, 44729.
    std::vector<std::uint16_t> ordered{*lastGoodPort_};
    for (auto port : ports_)
        if (port != *lastGoodPort_) ordered.push_back(port);
    return ordered;
}

SendResult StdioBridge::sendToApp(std::string_view body, const ClientCredentials& credentials,
                                  std::stop_token stop) {
    Lock lock(mutex_);
    return sendToApp(lock, body, credentials, stop);
}

void StdioBridge::sleepUntil(Lock& lock, Clock::time_point deadline, std::stop_token stop) {
    // The predicate is always false, so a wake-up for an ended background task does not cut the
    // sleep short; only the deadline or a stop request ends it.
    changed_.wait_until(lock, stop, deadline, [] { return false; });
}

SendResult StdioBridge::sendToApp(Lock& lock, std::string_view body,
                                  const ClientCredentials& credentials, std::stop_token stop) {
    // This call's order is fixed now; later successes of other requests do not change it.
    const auto ports = orderedPorts(lock);
    std::size_t refused = 0;
    int lastHTTPError = 0;
    bool sawHTTPError = false;
    bool unauthorized = false, impostor = false, lost = false, unknownClient = false,
         timedOut = false, notServing = false;

    auto sendTo = [&](std::uint16_t port) {
        // Copied while the lock is still held, because another request may replace the version
        // during the transfer. It is read afresh for each send, so a retry can carry a newer
        // version than the first try.
        const std::string version = protocolVersion_;
        return unlocked(lock, [&] { return transport_->send(body, version, port, credentials, stop); });
    };

    for (const auto port : ports) {
        AppReply reply = sendTo(port);
        if (reply.kind() == AppReply::Kind::connectionLost) {
            // One retry on the same port. A stopped wait still retries, as a broken connection
            // says nothing about the app.
            const auto jitter = std::chrono::milliseconds(
                platform::randomBelow(std::uint64_t(durations_.lostRetryJitter.count()) + 1));
            // With the default durations the retry starts 150 to 250 milliseconds after the loss.
            sleepUntil(lock, Clock::now() + durations_.lostRetryDelay + jitter, stop);
            reply = sendTo(port);
        }
        // A loss that the retry mended leaves no trace, as only the second reply is judged here.
        switch (reply.kind()) {
        case AppReply::Kind::message:
        case AppReply::Kind::pairing:
        case AppReply::Kind::accepted:
            // A pending or denied pairing counts as an answer too, so later requests also begin
            // with this port.
            lastGoodPort_ = port;
            return SendResult::reply(std::move(reply));
        case AppReply::Kind::httpError:
            // A later port's status replaces an earlier one: 500 followed by 404 is reported as
            // 404.
            lastHTTPError = reply.status();
            sawHTTPError = true;
            break;
        case AppReply::Kind::refused: ++refused; break;
        case AppReply::Kind::connectionLost: lost = true; break;
        case AppReply::Kind::unauthorized: unauthorized = true; break;
        case AppReply::Kind::unknownClient: unknownClient = true; break;
        case AppReply::Kind::notServing: notServing = true; break;
        case AppReply::Kind::impostor: impostor = true; break;
        case AppReply::Kind::timedOut: timedOut = true; break;
        }
    }

    // Needs a refusal from every port: two refusals and one timeout out of three give the timeout
    // text below. The constructor never leaves the list empty, so zero refusals cannot pass for
    // unreachable.
    if (refused == ports_.size()) return SendResult::unreachable();
    // From here on the order of the tests is the priority. If one port is not serving and another
    // timed out, the user reads the not-sharing text.
    if (notServing) return SendResult::text(std::string(BridgeMessages::notSharing));
    if (timedOut) return SendResult::text(std::string(BridgeMessages::timedOut));
    if (unknownClient) {
        // Only an app that plainly did not know this client, with nothing pointing elsewhere,
        // leaves the pairing in doubt.
        if (!unauthorized && !lost && !sawHTTPError) {
            return SendResult::unproven(std::string(BridgeMessages::unproven));
        }
        // Same words as the unproven result, but the kind differs, so a caller can tell that this
        // mix of failures does not put the pairing in doubt.
        return SendResult::text(std::string(BridgeMessages::unproven));
    }
    if (lost) return SendResult::text(std::string(BridgeMessages::connectionLost));
    if (impostor) return SendResult::text(std::string(BridgeMessages::impostor));
    if (unauthorized) return SendResult::text(std::string(BridgeMessages::notAccepted));
    // An HTTP error ranks last: it shows only when the other ports refused or failed with an HTTP
    // error too.
    return SendResult::text(BridgeMessages::httpErrorText(sawHTTPError ? lastHTTPError : 0));
}

std::optional<std::uint16_t> StdioBridge::lastGoodPort() {
    Lock lock(mutex_);
    return lastGoodPort_;
}

// Returned by value, since a reference would be read after the lock is gone, when another thread
// may be replacing the text.
std::string StdioBridge::protocolVersion() {
    Lock lock(mutex_);
    return protocolVersion_;
}

std::string StdioBridge::clientName() {
    Lock lock(mutex_);
    return clientName_;
}

}  // namespace voxwell::mcp
