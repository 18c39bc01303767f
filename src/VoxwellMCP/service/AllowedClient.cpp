/*
 * Checks a client record and converts it to and from JSON. fromJSON() looks at presence and types
 * alone and toJSON() writes the fields as they are, so the formats of a loaded record are known
 * only once isValid() has passed.
 */
#include "VoxwellMCP/service/AllowedClient.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/protocol/ClientName.h"

namespace voxwell::mcp {

bool AllowedClient::isValid() const {
    if (!PairingCrypto::isValidShortToken(id)) return false;
    if (!PairingCrypto::isValidPublicKey(publicKey)) return false;
    if (!PairingCrypto::isValidLongToken(pairing)) return false;
    // A name that cleaning would alter or reject makes the record invalid; it isn't repaired here.
    const std::optional<std::string> cleaned = ClientName::sanitize(name);
    return cleaned && *cleaned == name;
}

JSONValue AllowedClient::toJSON() const {
    return JSONValue::object({
        {"id", id},
        {"name", name},
        {"public_key", publicKey},
        {"pairing", pairing},
        {"allowed_at", JSONValue::number(allowedAt.secondsSince1970)},
    });
}

std::optional<AllowedClient> AllowedClient::fromJSON(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    // A missing member and one that isn't a string both give nothing. The result is an owned copy,
    // which can be moved into the record.
    const auto text = [&json](std::string_view key) -> std::optional<std::string> {
        const JSONValue* member = json.member(key);
        if (!member) return std::nullopt;
        const auto value = member->stringValue();
        if (!value) return std::nullopt;
        return std::string(*value);
    };
    auto id = text("id");
    auto name = text("name");
    auto publicKey = text("public_key");
    auto pairing = text("pairing");
    const JSONValue* date = json.member("allowed_at");
    if (!id || !name || !publicKey || !pairing || !date) return std::nullopt;
    const std::optional<double> seconds = date->doubleValue();
    if (!seconds) return std::nullopt;
    // Follows the declaration order of the fields; the first four are all strings, so a swap would
    // still compile.
    return AllowedClient{std::move(*id), std::move(*name), std::move(*publicKey), std::move(*pairing),
                         platform::Instant{*seconds}};
}

}  // namespace voxwell::mcp
