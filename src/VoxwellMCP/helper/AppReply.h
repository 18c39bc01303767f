// What one signed POST /mcp to the app came to, with HTTP, signatures and transport failures
// already read: the app's reply, a pairing state, or the kind of failure. A plain value.
#pragma once

#include "VoxwellMCP/helper/PairingState.h"

#include <string>
#include <utility>

namespace voxwell::mcp {

class AppReply {
public:
    enum class Kind {
        message,         // 200, validly signed: the app's JSON-RPC reply, unchanged
        pairing,         // 403, validly signed, naming a pairing state
        httpError,       // any other status or transport failure; 0 when the reply was not HTTP
        accepted,        // 202, validly signed: a notification was taken, no reply
        refused,         // no connection was made
        connectionLost,  // the connection broke after it was made
        unauthorized,    // 401 without the pairing header value "unknown"
        unknownClient,   // 401 with the pairing header value "unknown"
        notServing,      // 503
        impostor,        // 200 or 202 not validly signed, or a 200/202/403 body over the cap
        timedOut,        // the time-out passed
    };

    static AppReply message(std::string body) { return AppReply(Kind::message, std::move(body)); }
    static AppReply pairing(PairingState state) {
        AppReply reply(Kind::pairing);
        reply.state_ = state;
        return reply;
    }
    static AppReply httpError(int status) {
        AppReply reply(Kind::httpError);
        reply.status_ = status;
        return reply;
    }
    static AppReply accepted() { return AppReply(Kind::accepted); }
    static AppReply refused() { return AppReply(Kind::refused); }
    static AppReply connectionLost() { return AppReply(Kind::connectionLost); }
    static AppReply unauthorized() { return AppReply(Kind::unauthorized); }
    static AppReply unknownClient() { return AppReply(Kind::unknownClient); }
    static AppReply notServing() { return AppReply(Kind::notServing); }
    static AppReply impostor() { return AppReply(Kind::impostor); }
    static AppReply timedOut() { return AppReply(Kind::timedOut); }

    Kind kind() const { return kind_; }
    /// The reply bytes of `message`; empty for every other case.
    const std::string& body() const { return body_; }
    /// The state of `pairing`; `pending` for every other case.
    PairingState pairingState() const { return state_; }
    /// The status or code of `httpError`; 0 for every other case.
    int status() const { return status_; }

    // Payloads of the other cases keep their defaults, so comparing all fields compares the case
    // and its payload.
    friend bool operator==(const AppReply&, const AppReply&) = default;

private:
    explicit AppReply(Kind kind, std::string body = {}) : kind_(kind), body_(std::move(body)) {}

    Kind kind_;
    std::string body_;
    PairingState state_ = PairingState::pending;
    int status_ = 0;
};

}  // namespace voxwell::mcp
