// The tunable limits of the pairing protocol that the app hands to its pairing registry.
// A plain value: any thread may use it.
#pragma once

#include <cstdint>

namespace voxwell::mcp {

/// Durations in seconds; every limit is expected to be zero or more.
struct PairingLimits {
    std::int64_t maxPending = 3;      // client ids in progress: commits awaiting reveal plus waiting requests
    double pendingLifetime = 600;     // how long a revealed request waits for the user
    double revealLifetime = 30;       // how long a commit waits for its reveal or redeem
    double denialHold = 300;          // how long a denial keeps answering denied
    double requestWindow = 600;       // the sliding window over which new requests are counted
    std::int64_t maxNewRequests = 5;  // new or replaced commits within the window
    double ticketLifetime = 600;      // how long a setup ticket stays redeemable
    std::int64_t maxTickets = 3;      // setup tickets kept at once; the oldest go first

    friend bool operator==(const PairingLimits&, const PairingLimits&) = default;
};

}  // namespace voxwell::mcp
