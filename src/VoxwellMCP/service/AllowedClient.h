// A Claude app that the user allowed, as the app shows it and stores it in its allowed-client file.
// A plain value: any thread may use it.
#pragma once

#include "VoxwellJSON/JSONValue.h"
#include "platform/Instant.h"

#include <optional>
#include <string>

namespace voxwell::mcp {

struct AllowedClient {
    std::string id;         // the helper's client id: 22 base64url characters
    std::string name;       // already cleaned with ClientName::sanitize
    std::string publicKey;  // the client's X25519 public key: 43 base64url characters
    std::string pairing;    // the pairing id: 43 base64url characters
    platform::Instant allowedAt;

    /// The id is a short token, the key a public key, the pairing id a long token, and the name
    /// exactly what cleaning makes of it. Tried in this order.
    bool isValid() const;

    /// {"id", "name", "public_key", "pairing", "allowed_at"}; the date as seconds since 1970.
    JSONValue toJSON() const;
    /// Needs all five members with the right JSON types (the date a number); ignores other
    /// members and checks no formats. Nothing otherwise.
    static std::optional<AllowedClient> fromJSON(const JSONValue& json);

    friend bool operator==(const AllowedClient&, const AllowedClient&) = default;
};

}  // namespace voxwell::mcp
