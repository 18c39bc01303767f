// Setup tickets: pairing this Claude app in advance with a one-time secret from the app's
// settings, proven both ways, and the `pair` command that checks a pairing or redeems a ticket.
#include "VoxwellMCP/helper/StdioBridge.h"

#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/LogToStderr.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"

namespace voxwell::mcp {
namespace {

// {"jsonrpc":"2.0","id":0,"method":"ping"}: asks the app over an existing pairing whether it
// still lets this client in.
constexpr std::string_view pingProbe = R"({"jsonrpc":"2.0","id":0,"method":"ping"})";

}  // namespace

// Runs the whole exchange with one port at a time: commit, derive the pairing from the app's key
// and nonce, reveal with a proof of the ticket, then check the app's proof in return. The first
// port that passes ends the loop, and only then is a pairing stored. Otherwise the flags gathered
// on the way decide the result.
StdioBridge::Redeemed StdioBridge::redeemTicket(Lock& lock, const HelperIdentity& identity,
                                                std::stop_token stop) {
    // Checked again because the background task gets here some time after noteInitialize() looked.
    if (!ticketIsGood(lock)) return {Redeemed::Kind::expired, std::nullopt};
    const std::string ticket = *ticket_;
    std::size_t refused = 0;
    bool expired = false, denied = false, busy = false, notServing = false;

    for (const auto port : orderedPorts(lock)) {
        // Each port gets its own nonce, so no reveal discloses what another port was promised.
        const std::string clientNonce = randomToken(16);
        const PairingRequest commit{identity.clientID, identity.name, identity.publicKey,
                                    PairingCrypto::commitment(identity.clientID, identity.publicKey, clientNonce)};
        const PairReply answer = unlocked(lock, [&] { return transport_->pairCommit(commit, port, stop); });
        switch (answer.kind()) {
        // Here break leaves only the switch and carries on with this port, while continue moves to
        // the next one.
        case PairReply::Kind::reveal: break;
        case PairReply::Kind::status:
            if (answer.pairStatus() == PairStatus::denied) denied = true;
            continue;
        case PairReply::Kind::busy: busy = true; continue;
        case PairReply::Kind::refused: ++refused; continue;
        case PairReply::Kind::notServing: notServing = true; continue;
        default: continue;
        }

        // Worked out in memory and not saved, so a port that fails the proof leaves the stored
        // identity as it was.
        const auto paired = HelperIdentityStore::withPairing(identity, answer.appPublicKey(), answer.appNonce(),
                                                             clientNonce);
        if (!paired) continue;
        const auto pairing = HelperIdentityStore::pairingID(*paired);
        const auto proof = pairing ? PairingCrypto::helperTicketProof(ticket, *pairing) : std::nullopt;
        const auto expected = pairing ? PairingCrypto::appTicketProof(ticket, *pairing) : std::nullopt;
        // The helper's proof is sent and the app's expected proof stays here for comparison. The
        // ticket itself is not put in the reveal.
        if (!proof || !expected) continue;

        const PairingReveal reveal{identity.clientID, identity.publicKey, clientNonce, *proof};
        const PairReply verdict = unlocked(lock, [&] { return transport_->pairReveal(reveal, port, stop); });
        switch (verdict.kind()) {
        case PairReply::Kind::allowedByTicket:
            // Compared in constant time, so the duration does not tell how much of the proof
            // matched. A mismatch leaves the ticket unspent and tries the next port.
            if (PairingCrypto::constantTimeEquals(verdict.proof(), *expected)) break;
            logToStderr("a setup answer did not verify");
            continue;
        case PairReply::Kind::ticketExpired: expired = true; continue;
        case PairReply::Kind::status:
            if (verdict.pairStatus() == PairStatus::denied) denied = true;
            continue;
        case PairReply::Kind::notServing: notServing = true; continue;
        default: continue;
        }

        // Redeemed: spent from now on, in this process and for every other run.
        ticketSpent_ = true;
        identities_.markTicketSpent(ticket);
        lastGoodPort_ = port;
        logToStderr("set up with Voxwell: allowed");
        std::optional<HelperIdentity> saved;
        try {
            // The ticket is already spent by now. If this save fails, a later tool call has to go
            // through askPermission().
            saved = identities_.savePaired(identity, answer.appPublicKey(), answer.appNonce(), clientNonce);
        } catch (const std::exception&) {
            return {Redeemed::Kind::stateUnavailable, std::nullopt};
        }
        try {
            return {Redeemed::Kind::allowed, identities_.markVerified(*saved)};
        } catch (const std::exception&) {
            // The pairing is saved, only its verified mark is not; forward() tries to mark it
            // again after a later reply.
            return {Redeemed::Kind::allowed, saved};
        }
    }

    if (refused == ports_.size()) return {Redeemed::Kind::allRefused, std::nullopt};
    // Judged after the loop, because another port may still accept the ticket. Marking it spent
    // makes ticketIsGood() false, so later calls go straight to asking the user. Expired outranks
    // denied, then busy, then not serving.
    if (expired) {
        logToStderr("set up with Voxwell: the ticket is no longer good");
        ticketSpent_ = true;
        identities_.markTicketSpent(ticket);
        return {Redeemed::Kind::expired, std::nullopt};
    }
    if (denied) return {Redeemed::Kind::denied, std::nullopt};
    if (busy) return {Redeemed::Kind::busy, std::nullopt};
    if (notServing) return {Redeemed::Kind::notSharing, std::nullopt};
    return {Redeemed::Kind::failed, std::nullopt};
}

// Tests an existing pairing before touching the ticket, so a client that is already let in does
// not use it up. The lambda gives the many early exits one place where the name is added, still
// under the lock.
std::pair<SetupOutcome, std::string> StdioBridge::setUp() {
    Lock lock(mutex_);
    const auto outcome = [&]() -> SetupOutcome {
        if (!ticket_) return SetupOutcome::noTicket;
        std::optional<HelperIdentity> identity;
        try {
            identity = identities_.loadOrCreate(clientName_);
        } catch (const std::exception&) {
            return SetupOutcome::stateUnavailable;
        }

        bool startOver = false;
        // An identity without credentials skips the probe and goes to the ticket as it is.
        if (const auto credentials = HelperIdentityStore::credentials(*identity)) {
            const SendResult probe = sendToApp(lock, pingProbe, *credentials, {});
            switch (probe.kind()) {
            case SendResult::Kind::reply: {
                const AppReply& reply = probe.appReply();
                if (reply.kind() == AppReply::Kind::message || reply.kind() == AppReply::Kind::accepted) {
                    if (!identity->verified) {
                        try {
                            (void)identities_.markVerified(*identity);
                        } catch (const std::exception&) {
                        }
                    }
                    return SetupOutcome::alreadyAllowed;
                }
                // A denial stands: the identity is kept and the ticket is not tried. Any other
                // pairing state starts over.
                if (reply.pairingState() == PairingState::denied) return SetupOutcome::denied;
                startOver = true;
                break;
            }
            case SendResult::Kind::text:
                // SendResult hands over only a text here, so comparing it with the known message
                // is what tells "not sharing" from other failures.
                return probe.text() == BridgeMessages::notSharing ? SetupOutcome::notSharing : SetupOutcome::failed;
            case SendResult::Kind::unproven:
                // Same rule as in forward(): one unproven answer does not discard a verified
                // pairing, only an unconfirmed one.
                if (identity->verified) return SetupOutcome::failed;
                startOver = true;
                break;
            case SendResult::Kind::unreachable:
                // Unlike a tool call, this command does not launch the app.
                return SetupOutcome::notOpen;
            }
        }
        if (startOver) {
            // The app does not take this pairing: a new client id and key pair redeem the ticket.
            identities_.remove(*identity);
            try {
                identity = identities_.loadOrCreate(clientName_);
            } catch (const std::exception&) {
                return SetupOutcome::stateUnavailable;
            }
        }

        // Checked only now, so a working pairing is reported as alreadyAllowed even when its
        // ticket was spent long ago.
        if (!ticketIsGood(lock)) return SetupOutcome::expired;
        switch (redeemTicket(lock, *identity, {}).kind) {
        case Redeemed::Kind::allowed: return SetupOutcome::allowed;
        case Redeemed::Kind::expired: return SetupOutcome::expired;
        case Redeemed::Kind::denied: return SetupOutcome::denied;
        case Redeemed::Kind::busy: return SetupOutcome::busy;
        // Every port refused the connection, which is reported the same way as an unreachable app
        // in the probe above.
        case Redeemed::Kind::allRefused: return SetupOutcome::notOpen;
        case Redeemed::Kind::notSharing: return SetupOutcome::notSharing;
        case Redeemed::Kind::stateUnavailable: return SetupOutcome::stateUnavailable;
        case Redeemed::Kind::failed: break;
        }
        return SetupOutcome::failed;
    }();
    return {outcome, clientName_};
}

}  // namespace voxwell::mcp
