/*
 * Stores identities as small JSON files and records which tickets were used. Loading turns file
 * text into a File record and then passes it through HelperIdentity::make, so a damaged or edited
 * file is refused and looks the same as a missing one. Writing goes through a temporary file in
 * the same folder, which is then linked or renamed to its final name, so readers don't meet
 * half-written content. The methods that change or delete an existing identity first load the file
 * again and act only if it still holds the same client id.
 */
#include "VoxwellMCP/helper/HelperIdentityStore.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellMCP/protocol/ClientName.h"
#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Uuid.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace voxwell::mcp {

namespace {

namespace fs = std::filesystem;

// Access for the owner only, because the identity files contain private keys.
constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;
constexpr std::string_view ticketMarkerPrefix = ".ticket-";

[[noreturn]] void fail(std::error_code code, const char* what) { throw std::system_error(code, what); }

void throwIfFailed(std::error_code code, const char* what) {
    if (code) fail(code, what);
}

/// A string member: absent when missing or null; `ok` turns false for any other type.
std::optional<std::string> optionalString(const JSONValue& json, std::string_view key, bool& ok) {
    // A wrong type also returns nothing, so only the flag tells it from an absent member. The flag
    // is never set back to true, which lets one variable collect the outcome of several calls.
    const JSONValue* value = json.member(key);
    if (value == nullptr || value->isNull()) return std::nullopt;
    const auto text = value->stringValue();
    if (!text) {
        ok = false;
        return std::nullopt;
    }
    return std::string(*text);
}

HelperIdentityStore::File fileOf(const HelperIdentity& identity) {
    HelperIdentityStore::File file;
    file.clientID = identity.clientID;
    file.clientName = identity.name;
    file.privateKey = identity.privateKey;
    file.appKey = identity.appPublicKey;
    file.appNonce = identity.appNonce;
    file.clientNonce = identity.clientNonce;
    if (identity.verified) file.verified = true;
    return file;
}

}  // namespace

// File record

JSONValue HelperIdentityStore::File::toJSON() const {
    JSONValue::Object object;
    object.set("version", version);
    object.set("client_id", clientID);
    object.set("client_name", clientName);
    object.set("private_key", privateKey);
    // Optional values are left out rather than written as null, so an unpaired identity has none
    // of these three keys.
    if (appKey) object.set("app_key", *appKey);
    if (appNonce) object.set("app_nonce", *appNonce);
    if (clientNonce) object.set("client_nonce", *clientNonce);
    if (verified.value_or(false)) object.set("verified", true);
    return JSONValue(std::move(object));
}

// Checks presence and types only. Whether the version is supported and the values are well formed
// is decided later, in load and HelperIdentity::make.
std::optional<HelperIdentityStore::File> HelperIdentityStore::File::fromJSON(const JSONValue& json) {
    if (json.kind() != JSONValue::Kind::object) return std::nullopt;
    const JSONValue* version = json.member("version");
    const JSONValue* clientID = json.member("client_id");
    const JSONValue* clientName = json.member("client_name");
    const JSONValue* privateKey = json.member("private_key");
    if (version == nullptr || clientID == nullptr || clientName == nullptr || privateKey == nullptr) {
        return std::nullopt;
    }
    File file;
    const auto versionNumber = version->intValue();
    const auto clientIDText = clientID->stringValue();
    const auto clientNameText = clientName->stringValue();
    const auto privateKeyText = privateKey->stringValue();
    if (!versionNumber || !clientIDText || !clientNameText || !privateKeyText) return std::nullopt;
    file.version = *versionNumber;
    file.clientID = std::string(*clientIDText);
    file.clientName = std::string(*clientNameText);
    file.privateKey = std::string(*privateKeyText);
    bool ok = true;
    file.appKey = optionalString(json, "app_key", ok);
    file.appNonce = optionalString(json, "app_nonce", ok);
    file.clientNonce = optionalString(json, "client_nonce", ok);
    if (const JSONValue* verified = json.member("verified"); verified != nullptr && !verified->isNull()) {
        file.verified = verified->boolValue();
        // An empty result here means that the member was present but not a boolean, which refuses
        // the whole record instead of reading as unverified.
        if (!file.verified) ok = false;
    }
    if (!ok) return std::nullopt;
    return file;
}

// Places

fs::path HelperIdentityStore::stateDirectory(std::optional<std::string_view> override) {
    if (override) return fs::path(*override);
    return platform::homeDirectory() / "Library" / "Application Support" / fs::path(folderName);
}

// The path alone doesn't prove whose file it is, so load also compares the client name stored
// inside.
fs::path HelperIdentityStore::fileURL(std::string_view name) const {
    return directory_ / (ClientName::fileSlug(name) + ".json");
}

// The name is the prefix plus the first 8 hash bytes as 16 hex digits, 24 characters in all.
// Hashing gives a fixed length and keeps the ticket's own text out of the folder.
fs::path HelperIdentityStore::ticketMarkerURL(std::string_view ticket) const {
    const platform::SHA256Digest hash = platform::sha256(platform::asBytes(ticket));
    return directory_ / (std::string(ticketMarkerPrefix) + platform::lowerHex(platform::ByteView(hash.data(), 8)));
}

// Writing

void HelperIdentityStore::ensureDirectory() const {
    throwIfFailed(platform::createDirectories(directory_, folderMode), "cannot create the state folder");
    throwIfFailed(platform::setMode(directory_, folderMode), "cannot set the state folder's mode");
}

// The caller takes over the returned file and has to link, rename or remove it, or it stays behind
// in the folder.
fs::path HelperIdentityStore::writeTemporary(const HelperIdentity& identity) const {
    ensureDirectory();
    JSONWriteOptions layout;
    layout.pretty = true;
    const std::string content = fileOf(identity).toJSON().encoded(layout) + "\n";
    // A file the reader would refuse must not be written: it would cost a new pairing every start.
    if (content.size() > maxFileBytes) fail(platform::posixError(EFBIG), "identity file too large");

    // Being in the same folder keeps the later link or rename within one file system, and the
    // random UUID keeps processes writing the same name from colliding.
    const fs::path temporary =
        directory_ / ("." + ClientName::fileSlug(identity.name) + "." + platform::Uuid::random().text() + ".tmp");
    std::error_code error;
    platform::FileHandle file = platform::createExclusive(temporary, fileMode, error);
    throwIfFailed(error, "cannot create a temporary identity file");
    error = file.writeAll(platform::asBytes(content));
    // Closing can report a write error that came late, so the file counts as written only after
    // this succeeds too.
    if (!error) error = file.close();
    if (error) {
        (void)file.close();
        (void)platform::removeFile(temporary);
        fail(error, "cannot write a temporary identity file");
    }
    return temporary;
}

// Rename replaces an existing file in one step, so a reader finds either the old identity or the
// new one. The temporary file is gone afterwards in the successful case.
void HelperIdentityStore::moveIntoPlace(const fs::path& temporary, std::string_view name) const {
    if (const std::error_code error = platform::renameFile(temporary, fileURL(name))) {
        (void)platform::removeFile(temporary);
        fail(error, "cannot move the identity file into place");
    }
}

// Identities

std::optional<HelperIdentity> HelperIdentityStore::load(std::string_view name) const {
    std::error_code error;
    const std::optional<std::string> content = platform::readFile(fileURL(name), maxFileBytes, error);
    if (!content) return std::nullopt;
    std::optional<File> file;
    try {
        file = File::fromJSON(JSONValue::parse(*content));
    } catch (const JSONParseError&) {
        // Text that isn't JSON is handled like a missing file, so loadOrCreate can replace it.
        return std::nullopt;
    }
    if (!file || file->version != fileVersion) return std::nullopt;
    if (!platform::canonicallyEqual(file->clientName, name)) return std::nullopt;
    // Built under the requested name, which the check above showed to be the stored one.
    return HelperIdentity::make(std::move(file->clientID), std::string(name), std::move(file->privateKey),
                                std::move(file->appKey), std::move(file->appNonce), std::move(file->clientNonce),
                                file->verified.value_or(false));
}

HelperIdentity HelperIdentityStore::create(std::string_view name) {
    std::optional<HelperIdentity> identity = HelperIdentity::make(
        randomToken(16), std::string(name), PairingCrypto::newPrivateKey(), std::nullopt, std::nullopt, std::nullopt,
        false);
    // Callers take names only from ClientName, so an unsanitised name is a bug in the caller.
    if (!identity) std::abort();
    return std::move(*identity);
}

// Tries the stored file, then a link that can't overwrite, then a second load, and replaces the
// file only if that load is refused as well.
HelperIdentity HelperIdentityStore::loadOrCreate(std::string_view name) const {
    if (std::optional<HelperIdentity> stored = load(name)) return std::move(*stored);
    ensureDirectory();
    HelperIdentity fresh = create(name);
    const fs::path temporary = writeTemporary(fresh);
    // Unlike a rename, a hard link fails when the target exists, so of several processes creating
    // the same name at once only one succeeds here.
    const std::error_code error = platform::linkFile(temporary, fileURL(name));
    // Both names now refer to the same file, so removing the temporary one leaves the identity in
    // place.
    if (!error) {
        (void)platform::removeFile(temporary);
        return fresh;
    }
    if (error != std::errc::file_exists) {
        (void)platform::removeFile(temporary);
        fail(error, "cannot link the identity file into place");
    }
    // Another process won the race, or the file there is one we refuse and may replace.
    if (std::optional<HelperIdentity> winner = load(name)) {
        (void)platform::removeFile(temporary);
        // The fresh identity is dropped in favour of the stored one, so that both processes go on
        // with the same client id and key.
        return std::move(*winner);
    }
    moveIntoPlace(temporary, name);
    return fresh;
}

// The result is unverified even if the given identity was verified, since that flag belonged to
// the earlier pairing values.
std::optional<HelperIdentity> HelperIdentityStore::withPairing(const HelperIdentity& identity,
                                                               std::string_view appKey, std::string_view appNonce,
                                                               std::string_view clientNonce) {
    return HelperIdentity::make(identity.clientID, identity.name, identity.privateKey, std::string(appKey),
                                std::string(appNonce), std::string(clientNonce), false);
}

std::optional<HelperIdentity> HelperIdentityStore::verifiedCopy(const HelperIdentity& identity) {
    // An unpaired identity yields nothing because make refuses the verified flag without all three
    // pairing values.
    return HelperIdentity::make(identity.clientID, identity.name, identity.privateKey, identity.appPublicKey,
                                identity.appNonce, identity.clientNonce, true);
}

HelperIdentity HelperIdentityStore::savePaired(const HelperIdentity& identity, std::string_view appKey,
                                               std::string_view appNonce, std::string_view clientNonce) const {
    std::optional<HelperIdentity> paired = withPairing(identity, appKey, appNonce, clientNonce);
    if (!paired) fail(platform::posixError(EINVAL), "malformed pairing values");
    // A file that another identity now holds is not ours to overwrite.
    const std::optional<HelperIdentity> current = load(identity.name);
    // The caller still gets the paired identity when the file is missing or has another client id;
    // it just isn't stored.
    if (!current || current->clientID != identity.clientID) return std::move(*paired);
    moveIntoPlace(writeTemporary(*paired), identity.name);
    return std::move(*paired);
}

// Writes only when that would change the file: it must hold the same client id and pairing, and
// not be verified yet.
HelperIdentity HelperIdentityStore::markVerified(const HelperIdentity& identity) const {
    std::optional<HelperIdentity> confirmed = verifiedCopy(identity);
    if (!confirmed) fail(platform::posixError(EINVAL), "an unpaired identity cannot be verified");
    if (identity.verified) return std::move(*confirmed);
    const std::optional<HelperIdentity> current = load(identity.name);
    // Comparing the client id isn't enough, because pairing again keeps it and changes the nonces
    // or app key. Without the pairing comparison, a late confirmation of the old pairing would
    // overwrite the newer one.
    if (!current || current->clientID != identity.clientID || current->verified ||
        pairingID(*current) != pairingID(identity)) {
        return std::move(*confirmed);
    }
    moveIntoPlace(writeTemporary(*confirmed), identity.name);
    return std::move(*confirmed);
}

void HelperIdentityStore::remove(const HelperIdentity& identity) const noexcept {
    const std::optional<HelperIdentity> current = load(identity.name);
    if (current && current->clientID == identity.clientID) (void)platform::removeFile(fileURL(identity.name));
}

// The id is computed from the client id, both public keys and both nonces, so it isn't stored. The
// check comes first because the optional values are dereferenced below.
std::optional<std::string> HelperIdentityStore::pairingID(const HelperIdentity& identity) {
    if (!identity.isPaired()) return std::nullopt;
    return PairingCrypto::pairingID(identity.clientID, identity.publicKey, *identity.appPublicKey,
                                    *identity.appNonce, *identity.clientNonce);
}

std::optional<ClientCredentials> HelperIdentityStore::credentials(const HelperIdentity& identity) {
    std::optional<std::string> pairing = pairingID(identity);
    // Having a pairing id shows that the identity is paired, which makes it valid to dereference
    // the app key below.
    if (!pairing) return std::nullopt;
    const std::optional<SessionKey> key =
        PairingCrypto::sessionKey(identity.privateKey, *identity.appPublicKey, identity.clientID, identity.publicKey,
                                  *identity.appPublicKey, *pairing);
    if (!key) return std::nullopt;
    // The session key is derived for each call and kept out of the identity file. The pairing id
    // may be moved only now, after the derivation has used it.
    return ClientCredentials{identity.clientID, identity.publicKey, std::move(*pairing), *key};
}

// Depends on the pairing id alone, so a new pairing leads to a code of its own derivation.
std::optional<std::string> HelperIdentityStore::confirmationCode(const HelperIdentity& identity) {
    const std::optional<std::string> pairing = pairingID(identity);
    if (!pairing) return std::nullopt;
    return PairingCrypto::confirmationCode(*pairing);
}

// Spent tickets

void HelperIdentityStore::markTicketSpent(std::string_view ticket, platform::Instant now) const noexcept {
    try {
        ensureDirectory();
    } catch (const std::system_error&) {
        // Without a folder there is nowhere to leave a marker, and the method has no way to report
        // that, so it gives up quietly.
        return;
    }
    (void)platform::touchFile(ticketMarkerURL(ticket), fileMode);
    // With the lifetime of 86,400 seconds, a marker last modified 90,000 seconds before now is
    // deleted and one from 3,600 seconds before stays.
    const platform::Instant cutoff = now.advanced(-ticketMarkerLifetime);
    std::error_code error;
    for (const platform::DirectoryEntry& entry : platform::listDirectory(directory_, error)) {
        // The prefix test keeps the sweep away from identity and temporary files. An entry without
        // a modification time is kept, as its age is unknown.
        if (!entry.name.starts_with(ticketMarkerPrefix) || !entry.modified) continue;
        if (*entry.modified < cutoff) (void)platform::removeFile(directory_ / entry.name);
    }
}

// Only the marker's existence counts, not its age: an expired one still means spent until a later
// markTicketSpent sweeps it away.
bool HelperIdentityStore::isTicketSpent(std::string_view ticket) const {
    std::error_code error;
    return platform::fileStatus(ticketMarkerURL(ticket), false, error).has_value();
}

}  // namespace voxwell::mcp
