// Readable test failure messages for the transport's reply values.
#pragma once

#include "VoxwellMCP/helper/AppReply.h"
#include "VoxwellMCP/helper/PairReply.h"

#include <ostream>

namespace voxwell::mcp {

// Without a default label, compilers that check switches over enums can point out a kind that has
// no name here.
inline const char* kindName(AppReply::Kind kind) {
    switch (kind) {
    case AppReply::Kind::message: return "message";
    case AppReply::Kind::pairing: return "pairing";
    case AppReply::Kind::httpError: return "httpError";
    case AppReply::Kind::accepted: return "accepted";
    case AppReply::Kind::refused: return "refused";
    case AppReply::Kind::connectionLost: return "connectionLost";
    case AppReply::Kind::unauthorized: return "unauthorized";
    case AppReply::Kind::unknownClient: return "unknownClient";
    case AppReply::Kind::notServing: return "notServing";
    case AppReply::Kind::impostor: return "impostor";
    case AppReply::Kind::timedOut: return "timedOut";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Has to stay in the namespace of AppReply, where googletest finds it by argument-dependent
// lookup. The body is cut to 80 bytes, because tests compare replies of up to 2 MiB; the full size
// comes first, so bodies that differ only in length can still be told apart.
inline void PrintTo(const AppReply& reply, std::ostream* out) {
    *out << kindName(reply.kind());
    if (reply.kind() == AppReply::Kind::message) {
        *out << "(" << reply.body().size() << " bytes: " << reply.body().substr(0, 80) << ")";
    } else if (reply.kind() == AppReply::Kind::pairing) {
        *out << "(" << rawValue(reply.pairingState()) << ")";
    } else if (reply.kind() == AppReply::Kind::httpError) {
        *out << "(" << reply.status() << ")";
    }
}

inline void PrintTo(const PairReply& reply, std::ostream* out) {
    // The kind's number is the index, so the order must match the enumerators of PairReply::Kind,
    // and a new kind needs an entry at its position.
    static const char* const names[] = {"reveal",  "status",   "allowedByTicket", "ticketExpired",
                                        "busy",    "conflict", "refused",         "notServing",
                                        "connectionLost", "timedOut", "invalid"};
    *out << names[static_cast<int>(reply.kind())];
    if (reply.kind() == PairReply::Kind::reveal) {
        *out << "(" << reply.appPublicKey() << ", " << reply.appNonce() << ")";
    } else if (reply.kind() == PairReply::Kind::status) {
        *out << "(" << rawValue(reply.pairStatus()) << ")";
    } else if (reply.kind() == PairReply::Kind::allowedByTicket) {
        *out << "(" << reply.proof() << ")";
    }
}

}  // namespace voxwell::mcp
