// Pairing this Claude app with the app before its request is sent: by the setup ticket when one is
// still good, else by asking the user, who compares a six-digit code and clicks Allow in the app.
#include "VoxwellMCP/helper/StdioBridge.h"

#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/LogToStderr.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"

namespace voxwell::mcp {

// Called when the identity has no credentials or has just been replaced. A good ticket is tried
// first, and if it is redeemed the line goes out with the new credentials at once. Most other
// ticket results fall through to askPermission(), since the user can still allow what the ticket
// did not. The reasking flag only picks the wording of the message that shows the code.
StdioBridge::Outcome StdioBridge::pairAndSend(Lock& lock, std::string_view line, const RPCID& id,
                                              const HelperIdentity& identity, bool reasking,
                                              std::stop_token stop) {
    if (ticketIsGood(lock)) {
        const Redeemed redeemed = redeemTicket(lock, identity, stop);
        switch (redeemed.kind) {
        case Redeemed::Kind::allowed:
            if (const auto credentials = HelperIdentityStore::credentials(*redeemed.identity)) {
                const SendResult result = sendToApp(lock, line, *credentials, stop);
                switch (result.kind()) {
                case SendResult::Kind::reply:
                    return Outcome::answer(replyForAppReply(result.appReply(), id, *redeemed.identity));
                case SendResult::Kind::text:
                case SendResult::Kind::unproven:
                    return Outcome::toolError(result.text(), id);
                case SendResult::Kind::unreachable:
                    return Outcome::notSharing();
                }
            }
            break;
        // Asking would knock on the same closed ports. notSharing goes back to callTool(), which
        // may then launch the app.
        case Redeemed::Kind::allRefused:
            return Outcome::notSharing();
        case Redeemed::Kind::stateUnavailable:
            return Outcome::toolError(BridgeMessages::stateUnavailable, id);
        // None of these rules out a pairing by hand: with an expired ticket, for example, the call
        // goes on to askPermission() and the user gets a code to compare.
        case Redeemed::Kind::expired:
        case Redeemed::Kind::denied:
        case Redeemed::Kind::busy:
        case Redeemed::Kind::notSharing:
        case Redeemed::Kind::failed:
            break;
        }
    }
    return askPermission(lock, line, id, identity, reasking, stop);
}

// Sends the commitment to one port after another until one answers with its key and nonce;
// revealAndSend() then finishes on that same port. Denied, busy and conflict end the call at once.
// Refusals, timeouts and the like are only noted, and they choose the error once no port is left.
StdioBridge::Outcome StdioBridge::askPermission(Lock& lock, std::string_view line, const RPCID& id,
                                                const HelperIdentity& identity, bool reasking,
                                                std::stop_token stop) {
    // One nonce and one commitment for every port of this call.
    const std::string clientNonce = randomToken(16);
    // The commitment fixes the client's nonce without showing it. The nonce itself is sent only
    // after the app has given its own, so neither side can choose its nonce to suit the other's.
    const PairingRequest commit{identity.clientID, identity.name, identity.publicKey,
                                PairingCrypto::commitment(identity.clientID, identity.publicKey, clientNonce)};
    std::size_t refused = 0;
    bool notServing = false, timedOut = false;

    for (const auto port : orderedPorts(lock)) {
        const PairReply reply = unlocked(lock, [&] { return transport_->pairCommit(commit, port, stop); });
        switch (reply.kind()) {
        case PairReply::Kind::reveal: {
            std::optional<HelperIdentity> paired;
            try {
                // Stored before the reveal, because a pending answer ends this call and a later
                // forward() has to find the credentials.
                paired = identities_.savePaired(identity, reply.appPublicKey(), reply.appNonce(), clientNonce);
            } catch (const std::exception&) {
                return Outcome::toolError(BridgeMessages::stateUnavailable, id);
            }
            lastGoodPort_ = port;
            return revealAndSend(lock, line, id, *paired, port, reasking, stop);
        }
        case PairReply::Kind::status:
            if (reply.pairStatus() == PairStatus::denied) {
                logToStderr("asked Voxwell for permission: denied");
                return Outcome::toolError(BridgeMessages::denied, id);
            }
            break;
        case PairReply::Kind::busy: return Outcome::toolError(BridgeMessages::busy, id);
        case PairReply::Kind::conflict: return Outcome::toolError(BridgeMessages::notAccepted, id);
        case PairReply::Kind::refused: ++refused; break;
        case PairReply::Kind::notServing: notServing = true; break;
        case PairReply::Kind::timedOut: timedOut = true; break;
        case PairReply::Kind::allowedByTicket:
        case PairReply::Kind::ticketExpired:
        case PairReply::Kind::connectionLost:
        case PairReply::Kind::invalid:
            break;
        }
    }
    // Holds only if every port refused. With three ports, two refusals and one timeout leave
    // refused at 2, so the timeout is reported instead. The order of these checks matters:
    // notServing wins over timedOut, and both are tool errors, which start no launch.
    if (refused == ports_.size()) return Outcome::notSharing();
    if (notServing) return Outcome::toolError(BridgeMessages::notSharing, id);
    if (timedOut) return Outcome::toolError(BridgeMessages::timedOut, id);
    // Some port answered, but with nothing usable, such as a lost connection or an invalid reply.
    return Outcome::toolError(BridgeMessages::impostor, id);
}

// Expects the identity that savePaired() returned: without the nonce, the code or the credentials
// it gives up before anything is sent.
StdioBridge::Outcome StdioBridge::revealAndSend(Lock& lock, std::string_view line, const RPCID& id,
                                                const HelperIdentity& identity, std::uint16_t port,
                                                bool reasking, std::stop_token stop) {
    const auto code = HelperIdentityStore::confirmationCode(identity);
    const auto credentials = HelperIdentityStore::credentials(identity);
    if (!identity.clientNonce || !code || !credentials) {
        return Outcome::toolError(BridgeMessages::impostor, id);
    }
    // The empty last field means no ticket proof; redeemTicket() fills it in.
    const PairingReveal reveal{identity.clientID, identity.publicKey, *identity.clientNonce, std::nullopt};
    const PairReply reply = unlocked(lock, [&] { return transport_->pairReveal(reveal, port, stop); });

    switch (reply.kind()) {
    case PairReply::Kind::status:
        logToStderr("asked Voxwell for permission: " + std::string(rawValue(reply.pairStatus())));
        switch (reply.pairStatus()) {
        // Nothing waits for the user here. The call ends with the code to compare and the line is
        // not sent, so the client has to call again after the user clicks Allow.
        case PairStatus::pending:
            return Outcome::toolError(
                reasking ? BridgeMessages::askingAgain(*code) : BridgeMessages::permissionNeeded(*code), id);
        case PairStatus::denied:
            return Outcome::toolError(BridgeMessages::denied, id);
        // The one status that leaves both switches and reaches the send below.
        case PairStatus::allowed:
            break;
        }
        break;
    case PairReply::Kind::notServing: return Outcome::toolError(BridgeMessages::notSharing, id);
    case PairReply::Kind::connectionLost: return Outcome::toolError(BridgeMessages::connectionLost, id);
    case PairReply::Kind::timedOut: return Outcome::toolError(BridgeMessages::timedOut, id);
    default: return Outcome::toolError(BridgeMessages::notAccepted, id);
    }

    // Allowed: the request that started the pairing goes out at once.
    const SendResult result = sendToApp(lock, line, *credentials, stop);
    switch (result.kind()) {
    case SendResult::Kind::reply: {
        const AppReply& appReply = result.appReply();
        // The app has just allowed this pairing, so not knowing it now is an error. Asking again
        // from here could go round without end.
        if (appReply.kind() == AppReply::Kind::pairing && appReply.pairingState() == PairingState::unknown) {
            return Outcome::toolError(BridgeMessages::notAccepted, id);
        }
        if (appReply.kind() == AppReply::Kind::message || appReply.kind() == AppReply::Kind::accepted) {
            if (!identity.verified) {
                try {
                    // If markVerified() throws, control drops out of the block to the return
                    // below, which answers with the identity as it was.
                    return Outcome::answer(replyForAppReply(appReply, id, identities_.markVerified(identity)));
                } catch (const std::exception&) {
                    // Used on unverified; the next proven answer marks it.
                }
            }
        }
        return Outcome::answer(replyForAppReply(appReply, id, identity));
    }
    case SendResult::Kind::text:
    case SendResult::Kind::unproven:
        return Outcome::toolError(result.text(), id);
    case SendResult::Kind::unreachable:
        break;
    }
    // A tool error and not Outcome::notSharing(), so callTool() does not start a launch for an app
    // that answered a moment ago.
    return Outcome::toolError(BridgeMessages::notOpen, id);
}

}  // namespace voxwell::mcp
