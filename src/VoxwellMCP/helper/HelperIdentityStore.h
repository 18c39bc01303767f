// Keeps one identity file per Claude app, and spent-ticket markers, in the helper's state folder;
// holds nothing in memory but the folder. Helper processes sharing it coordinate only through
// exclusive create, link and rename. Any thread may call; failures throw std::system_error.
#pragma once

#include "VoxwellMCP/helper/ClientCredentials.h"
#include "VoxwellMCP/helper/HelperIdentity.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Instant.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::mcp {

class HelperIdentityStore {
public:
    static constexpr std::string_view folderName = "Voxwell MCP";
    static constexpr std::int64_t fileVersion = 2;
    static constexpr std::size_t maxFileBytes = 4096;
    /// Spent-ticket markers older than this (seconds) are deleted when the next one is made.
    static constexpr double ticketMarkerLifetime = 86'400;

    /// The identity file's JSON record ("version", "client_id", "client_name", "private_key",
    /// "app_key", "app_nonce", "client_nonce", "verified").
    struct File {
        std::int64_t version = fileVersion;
        std::string clientID;
        std::string clientName;
        std::string privateKey;
        std::optional<std::string> appKey;
        std::optional<std::string> appNonce;
        std::optional<std::string> clientNonce;
        std::optional<bool> verified;

        /// "verified" is written only when true.
        JSONValue toJSON() const;
        /// Nothing when a required key is missing or a value has the wrong type (null counts as
        /// absent for the optional keys); other keys are ignored.
        static std::optional<File> fromJSON(const JSONValue& json);
    };

    explicit HelperIdentityStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    const std::filesystem::path& directory() const { return directory_; }

    /// The override folder unchanged, or ~/Library/Application Support/Voxwell MCP.
    static std::filesystem::path stateDirectory(std::optional<std::string_view> override);

    std::filesystem::path fileURL(std::string_view name) const;
    /// Creates the folder and its parents, then sets its mode to 0700 even when it existed.
    void ensureDirectory() const;
    /// A new temporary file (mode 0600) in the folder holding the identity's file.
    std::filesystem::path writeTemporary(const HelperIdentity& identity) const;

    /// The stored identity for the name, or nothing when the file is missing, unreadable, over
    /// 4096 bytes, not version 2, of another name, or breaks an identity rule.
    std::optional<HelperIdentity> load(std::string_view name) const;
    /// A new unpaired identity (not stored). The name must be in sanitised form.
    static HelperIdentity create(std::string_view name);
    /// The stored identity, or a new one that is now stored. Concurrent creators settle on one.
    HelperIdentity loadOrCreate(std::string_view name) const;

    /// The identity paired with the app's key and the nonces, not verified; nothing when a value
    /// is malformed.
    static std::optional<HelperIdentity> withPairing(const HelperIdentity& identity, std::string_view appKey,
                                                     std::string_view appNonce, std::string_view clientNonce);
    /// The identity marked verified; nothing when it is unpaired.
    static std::optional<HelperIdentity> verifiedCopy(const HelperIdentity& identity);

    /// Stores the new pairing when the file still holds this client id; always gives the paired
    /// identity. EINVAL for malformed values.
    HelperIdentity savePaired(const HelperIdentity& identity, std::string_view appKey, std::string_view appNonce,
                              std::string_view clientNonce) const;
    /// Stores the verified flag when the file still holds this client id and pairing; always gives
    /// the verified identity. EINVAL for an unpaired identity.
    HelperIdentity markVerified(const HelperIdentity& identity) const;
    /// Deletes the file when it holds this identity's client id. Never fails.
    void remove(const HelperIdentity& identity) const noexcept;

    static std::optional<std::string> pairingID(const HelperIdentity& identity);
    static std::optional<ClientCredentials> credentials(const HelperIdentity& identity);
    static std::optional<std::string> confirmationCode(const HelperIdentity& identity);

    std::filesystem::path ticketMarkerURL(std::string_view ticket) const;
    /// Leaves a marker for the ticket and deletes markers older than a day before `now`. Never fails.
    void markTicketSpent(std::string_view ticket, platform::Instant now = platform::Instant::now()) const noexcept;
    bool isTicketSpent(std::string_view ticket) const;

private:
    /// rename() of the temporary file onto the identity file; on failure deletes it and throws.
    void moveIntoPlace(const std::filesystem::path& temporary, std::string_view name) const;

    std::filesystem::path directory_;
};

}  // namespace voxwell::mcp
