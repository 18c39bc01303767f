// What one POST /pair exchange (commit or reveal) came to: the app's answer read from its body,
// or the kind of failure. A plain value.
#pragma once

#include "VoxwellMCP/helper/PairingState.h"

#include <string>
#include <utility>

namespace voxwell::mcp {

class PairReply {
public:
    enum class Kind {
        reveal,           // the commit was answered with the app's key and nonce: reveal now
        status,           // the app's verdict (a commit only ever says denied)
        allowedByTicket,  // the ticket was taken; the app's proof for the caller to compare
        ticketExpired,    // the ticket is no longer good
        busy,             // 429
        conflict,         // 409
        refused,          // no connection was made
        notServing,       // 503
        connectionLost,   // the connection broke after it was made
        timedOut,         // the time-out passed
        invalid,          // any other status, a malformed 200 body, another transport failure
    };

    static PairReply reveal(std::string appPublicKey, std::string appNonce) {
        PairReply reply(Kind::reveal);
        reply.appPublicKey_ = std::move(appPublicKey);
        reply.appNonce_ = std::move(appNonce);
        return reply;
    }
    static PairReply status(PairStatus status) {
        PairReply reply(Kind::status);
        reply.status_ = status;
        return reply;
    }
    static PairReply allowedByTicket(std::string proof) {
        PairReply reply(Kind::allowedByTicket);
        reply.proof_ = std::move(proof);
        return reply;
    }
    static PairReply ticketExpired() { return PairReply(Kind::ticketExpired); }
    static PairReply busy() { return PairReply(Kind::busy); }
    static PairReply conflict() { return PairReply(Kind::conflict); }
    static PairReply refused() { return PairReply(Kind::refused); }
    static PairReply notServing() { return PairReply(Kind::notServing); }
    static PairReply connectionLost() { return PairReply(Kind::connectionLost); }
    static PairReply timedOut() { return PairReply(Kind::timedOut); }
    static PairReply invalid() { return PairReply(Kind::invalid); }

    Kind kind() const { return kind_; }
    /// Payload of `reveal`; empty for every other case.
    const std::string& appPublicKey() const { return appPublicKey_; }
    const std::string& appNonce() const { return appNonce_; }
    /// Payload of `status`; `pending` for every other case.
    PairStatus pairStatus() const { return status_; }
    /// Payload of `allowedByTicket`; empty for every other case.
    const std::string& proof() const { return proof_; }

    // Payloads of the other cases keep their defaults, so comparing all fields compares the case
    // and its payload.
    friend bool operator==(const PairReply&, const PairReply&) = default;

private:
    explicit PairReply(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string appPublicKey_;
    std::string appNonce_;
    PairStatus status_ = PairStatus::pending;
    std::string proof_;
};

}  // namespace voxwell::mcp
