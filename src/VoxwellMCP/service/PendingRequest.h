// A pairing request that waits for the user's answer, with the confirmation code the app shows
// beside it. Built by the pairing registry; a plain value that any thread may read.
#pragma once

#include "platform/Instant.h"

#include <string>

namespace voxwell::mcp {

struct PendingRequest {
    std::string id;         // client id (22 characters)
    std::string name;       // the cleaned name sent with the commit
    std::string publicKey;  // the client's public key (43 characters)
    std::string pairing;    // the pairing id (43 characters)
    std::string code;       // "123 456": the helper shows the same digits
    platform::Instant requestedAt;
    platform::Instant expiresAt;

    friend bool operator==(const PendingRequest&, const PendingRequest&) = default;
};

}  // namespace voxwell::mcp
