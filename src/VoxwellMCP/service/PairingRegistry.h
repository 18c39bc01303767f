// The app's side of pairing: which Claude apps may call it, which wait for the user, and the
// commits, denials and setup tickets in between. It reads no clock: every operation that depends
// on time takes "now" from its caller. Any number of threads may use one registry at once; one
// mutex guards the state, and the change callback runs after it is released, on the caller's thread.
#pragma once

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/service/AllowedClient.h"
#include "VoxwellMCP/service/PairingAnswers.h"
#include "VoxwellMCP/service/PairingLimits.h"
#include "VoxwellMCP/service/PendingRequest.h"
#include "platform/Instant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp {

class PairingRegistry final {
public:
    using Access = PairingAccess;
    using Change = PairingChange;
    using OnChange = std::function<void(Change change)>;

    using Limits = PairingLimits;

    /// Nothing when `privateKey` is not an X25519 private key text. Allowed entries that are not
    /// valid are dropped silently; the others keep their order.
    static std::shared_ptr<PairingRegistry> create(std::string privateKey, std::vector<AllowedClient> allowed,
                                                   Limits limits = {});
    ~PairingRegistry();
    PairingRegistry(const PairingRegistry&) = delete;
    PairingRegistry& operator=(const PairingRegistry&) = delete;

    const std::string& appPublicKey() const { return appPublicKey_; }
    const Limits& limits() const { return limits_; }

    CommitAnswer commit(std::string_view clientID, std::string_view name, std::string_view publicKey,
                        std::string_view commitment, platform::Instant now);
    /// Reports newRequest after pending, updated after allowed.
    RevealAnswer reveal(std::string_view clientID, std::string_view publicKey, std::string_view clientNonce,
                        platform::Instant now);
    /// Reports allowedByTicket after allowed. Never asks the user.
    RedeemAnswer redeem(std::string_view clientID, std::string_view publicKey, std::string_view clientNonce,
                        std::string_view proof, platform::Instant now);
    Access access(std::string_view clientID, std::string_view publicKey, std::string_view pairing,
                  platform::Instant now);
    /// Allowed, waiting or denied under this id, whatever the key.
    bool isKnown(std::string_view clientID, platform::Instant now);
    /// The pairing's HMAC key; nothing when an input is not valid. Takes no lock and does not ask
    /// whether the client is allowed.
    std::optional<SessionKey> credentials(std::string_view clientID, std::string_view publicKey,
                                          std::string_view pairing) const;

    /// A fresh one-time setup ticket (43 characters); the oldest are dropped beyond maxTickets.
    std::string issueTicket(platform::Instant now);
    std::vector<PendingRequest> pendingRequests(platform::Instant now);
    std::optional<platform::Instant> nextExpiry(platform::Instant now);
    std::vector<AllowedClient> allowed();

    /// Allows the first waiting request with this id; reports updated when there was one.
    bool allow(std::string_view clientID, platform::Instant now);
    /// Denies the first waiting request with this id for denialHold; reports updated when there was one.
    bool deny(std::string_view clientID, platform::Instant now);
    /// Removes every allowed client with this id; reports updated when there was one.
    bool remove(std::string_view clientID);
    /// Drops every commit, waiting request and ticket; reports updated when a request was waiting.
    void clear();

    /// None removes the callback. It may be called from any thread and may call back in.
    void setOnChange(OnChange onChange);
    void setAutoAllow(bool autoAllow);

private:
    struct Unrevealed {
        std::string id;
        std::string name;
        std::string publicKey;
        std::string commitment;
        std::string appNonce;
        platform::Instant expiresAt;
    };
    struct Waiting {
        PendingRequest request;
        std::string commitment;
        std::string appNonce;
    };
    struct Denied {
        std::string id;
        std::string publicKey;
        platform::Instant until;
    };
    struct Ticket {
        std::string value;
        platform::Instant expiresAt;
    };
    struct State {
        std::vector<AllowedClient> allowed;
        std::vector<Unrevealed> unrevealed;
        std::vector<Waiting> pending;
        std::vector<Denied> denied;
        std::vector<platform::Instant> recent;
        std::vector<Ticket> tickets;
        bool autoAllow = false;
        OnChange onChange;
    };

    PairingRegistry(std::string privateKey, std::string appPublicKey, std::vector<AllowedClient> allowed,
                    Limits limits);

    void prune(State& state, platform::Instant now) const;
    // Under the lock: removes and gives the request waiting for this client, if any.
    std::optional<PendingRequest> takePending(std::string_view clientID, platform::Instant now);
    RedeemAnswer redeemLocked(State& state, platform::Instant now, std::string_view clientID,
                              std::string_view publicKey, std::string_view clientNonce, std::string_view proof);
    std::string pairingID(std::string_view clientID, std::string_view publicKey, std::string_view appNonce,
                          std::string_view clientNonce) const;
    /// Hands the change to the callback; called only with the lock released.
    void notify(Change change);

    std::string privateKey_;
    const std::string appPublicKey_;
    const Limits limits_;
    std::mutex mutex_;
    State state_;  // guarded by mutex_
};

}  // namespace voxwell::mcp
