// Forwarding one tool call over this Claude app's pairing, and asking again when the app no
// longer knows the pairing or an unconfirmed pairing turns out to be stale.
#include "VoxwellMCP/helper/StdioBridge.h"

#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/LogToStderr.h"

namespace voxwell::mcp {

StdioBridge::Outcome StdioBridge::forward(Lock& lock, std::string_view line, const RPCID& id,
                                          std::stop_token stop) {
    // A ticket being redeemed in the background may be about to give this client its pairing.
    if (auto task = settingUp_) (void)task->value(lock);

    std::optional<HelperIdentity> loaded;
    try {
        loaded = identities_.loadOrCreate(clientName_);
    } catch (const std::exception&) {
        logToStderr("couldn't save its state");
        return Outcome::toolError(BridgeMessages::stateUnavailable, id);
    }
    HelperIdentity identity = std::move(*loaded);
    const auto credentials = HelperIdentityStore::credentials(identity);
    if (!credentials) return pairAndSend(lock, line, id, identity, false, stop);

    const SendResult result = sendToApp(lock, line, *credentials, stop);
    switch (result.kind()) {
    case SendResult::Kind::reply: {
        const AppReply& reply = result.appReply();
        if (reply.kind() == AppReply::Kind::pairing && reply.pairingState() == PairingState::unknown) {
            logToStderr("Voxwell doesn't know this client; asking again");
            identities_.remove(identity);
            try {
                identity = identities_.loadOrCreate(clientName_);
            } catch (const std::exception&) {
                return Outcome::toolError(BridgeMessages::stateUnavailable, id);
            }
            return pairAndSend(lock, line, id, identity, true, stop);
        }
        if ((reply.kind() == AppReply::Kind::message || reply.kind() == AppReply::Kind::accepted) &&
            !identity.verified) {
            try {
                identity = identities_.markVerified(identity);
            } catch (const std::exception&) {
                // The reply is good all the same; the next proven answer tries again.
            }
        }
        return Outcome::answer(replyForAppReply(reply, id, identity));
    }
    case SendResult::Kind::text:
        return Outcome::toolError(result.text(), id);
    case SendResult::Kind::unproven:
        if (identity.verified) return Outcome::toolError(result.text(), id);
        return recheckIdentity(lock, line, id, identity, stop);
    case SendResult::Kind::unreachable:
        break;
    }
    return Outcome::notSharing();
}

StdioBridge::Outcome StdioBridge::recheckIdentity(Lock& lock, std::string_view line, const RPCID& id,
                                                  const HelperIdentity& identity,
                                                  std::stop_token stop) {
    const auto stored = identities_.load(identity.name);
    if (stored && stored->clientID == identity.clientID && stored->verified) {
        // Another run of the helper confirmed this pairing meanwhile: the answer itself is suspect.
        return Outcome::toolError(BridgeMessages::unproven, id);
    }
    logToStderr("no app knows this unconfirmed pairing; asking again");
    identities_.remove(identity);
    std::optional<HelperIdentity> fresh;
    try {
        fresh = identities_.loadOrCreate(clientName_);
    } catch (const std::exception&) {
        return Outcome::toolError(BridgeMessages::stateUnavailable, id);
    }
    return pairAndSend(lock, line, id, *fresh, false, stop);
}

}  // namespace voxwell::mcp
