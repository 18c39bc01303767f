// What the `pair` command came to: the one outcome that its printed line reports. A plain
// enumeration: any thread may use it.
#pragma once

namespace voxwell::mcp {

enum class SetupOutcome {
    allowed,           // the ticket was redeemed now
    alreadyAllowed,    // an existing pairing answered
    expired,           // the ticket is spent, or the app said it is no longer good
    noTicket,          // no ticket was given
    denied,            // the user or the app refused this Claude app
    notOpen,           // no port took a connection
    notSharing,        // the app runs but does not serve Claude
    busy,              // the app has too many permission requests waiting
    stateUnavailable,  // the identity cannot be read or written
    failed,            // anything else
};

}  // namespace voxwell::mcp
