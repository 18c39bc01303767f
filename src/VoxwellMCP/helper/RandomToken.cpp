#include "VoxwellMCP/helper/RandomToken.h"

#include "platform/Base64URL.h"
#include "platform/Crypto.h"

namespace voxwell::mcp {

std::string randomToken(std::size_t byteCount) {
    platform::Bytes bytes = platform::randomBytes(byteCount);
    std::string token = platform::base64urlEncode(bytes);
    // Tickets are secrets; leave no copy of their bytes behind.
    platform::secureWipe(bytes);
    return token;
}

}  // namespace voxwell::mcp
