/*
 * Assembles the reveal body as a JSON object value first, because one member depends on whether a
 * ticket proof is held.
 */
#include "VoxwellMCP/helper/PairingReveal.h"

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::mcp {

std::string PairingReveal::jsonBody() const {
    JSONValue::Object body{
        {"client_id", clientID},
        {"client_key", publicKey},
        {"reveal", clientNonce},
        {"v", 2},
    };
    // The test is for presence, not content: a proof holding empty text would still add the
    // member.
    if (ticketProof) body.set("ticket", *ticketProof);
    return JSONValue(std::move(body)).encoded();
}

}  // namespace voxwell::mcp
