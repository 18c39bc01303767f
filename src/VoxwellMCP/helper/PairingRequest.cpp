/*
 * Lists the commit body's five members in sorted order as one JSON object and encodes it; the
 * commitment goes in, and the nonce has no field here.
 */
#include "VoxwellMCP/helper/PairingRequest.h"

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::mcp {

std::string PairingRequest::jsonBody() const {
    return JSONValue::object({
                                 {"client_id", clientID},
                                 {"client_key", publicKey},
                                 {"client_name", clientName},
                                 {"commit", commitment},
                                 {"v", 2},
                             })
        .encoded();
}

}  // namespace voxwell::mcp
