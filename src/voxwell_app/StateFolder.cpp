/*
 * Keeps the app's key, client list and sharing switch as small files in one private folder. The
 * constructor creates and checks the folder before anything is read or written. The list and the
 * switch are saved through write, which replaces a file whole; the key is created once under its
 * final name. Files that cannot be read throw, while contents that make no sense are reported for
 * the list and the switch but throw for the key.
 */
#include "voxwell_app/StateFolder.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>

namespace voxwell::app {
namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;
// A limit for each file read here, so that a huge file is not loaded into memory.
constexpr std::size_t maxStateBytes = 4 * 1024 * 1024;

constexpr const char* keyFile = "app-key";
constexpr const char* clientsFile = "allowed-clients.json";
constexpr const char* settingsFile = "settings.json";

[[noreturn]] void fail(const std::filesystem::path& path, const std::error_code& error) {
    throw StateFolderError(path.string() + ": " + error.message());
}

}  // namespace

StateFolder::StateFolder(std::filesystem::path folder, Problem problem)
    : folder_(std::move(folder)), problem_(std::move(problem)) {
    if (const std::error_code error = platform::createDirectories(folder_, folderMode)) fail(folder_, error);
    std::error_code error;
    const auto status = platform::fileStatus(folder_, true, error);
    if (!status) fail(folder_, error);
    // A folder that others can open is not made private behind the user's back (it may be a shared
    // one given by mistake): the app refuses it instead.
    if ((status->permissions & 077) != 0) {
        char mode[16];
        // Four octal digits at most, as 07777 also keeps the set-id and sticky bits, so the text
        // fits the buffer.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status->permissions & 07777));
        throw StateFolderError(folder_.string() + ": other users can open this folder (mode " + mode +
                               "); make it private (chmod 700) or choose another one");
    }
}

// Gives nothing for just one case, a file that does not exist, which callers take as "never
// saved". Other failures throw, so a file without read permission is not mistaken for a first
// start.
std::optional<std::string> StateFolder::read(const std::string& name) {
    std::error_code error;
    std::optional<std::string> bytes = platform::readFile(folder_ / name, maxStateBytes, error);
    if (!bytes && error != std::errc::no_such_file_or_directory) fail(folder_ / name, error);
    return bytes;
}

void StateFolder::write(const std::string& name, std::string_view bytes) {
    // Held until the new name is on the disk, so two saves cannot cross and leave the older
    // contents in place.
    const std::lock_guard lock(writing_);
    // A fresh file of the final mode, on the disk before it is renamed over the old one, and the
    // rename on the disk before the save counts: a reader never sees half a file, and a save that
    // was reported survives a crash or a power cut.
    const std::filesystem::path temporary = folder_ / ("." + name + "." + mcp::randomToken(8));
    std::error_code error;
    platform::FileHandle file = platform::createExclusive(temporary, fileMode, error);
    if (!file.isOpen()) fail(temporary, error);
    // Each step runs only if those before it succeeded, and the first error is the one kept. The
    // rename comes last, so a failed write or sync leaves the old file as it was.
    error = file.writeAll(platform::asBytes(bytes));
    if (!error) error = file.trySync();
    if (!error) error = file.close();
    if (!error) error = platform::renameFile(temporary, folder_ / name);
    if (error) {
        (void)platform::removeFile(temporary);
        fail(folder_ / name, error);
    }
    // If this throws, the new contents already have the final name; what failed is making sure the
    // rename survives a power cut.
    if (const std::error_code synced = platform::syncDirectory(folder_)) fail(folder_, synced);
}

std::string StateFolder::privateKey() {
    if (std::optional<std::string> stored = read(keyFile)) {
        while (!stored->empty() && (stored->back() == '\n' || stored->back() == '\r')) stored->pop_back();
        // Checked before it is returned, so a damaged file stops here. Making a new key instead
        // would cut off the apps paired with the old one.
        if (!mcp::PairingCrypto::privateKey(*stored)) {
            throw StateFolderError((folder_ / keyFile).string() + ": holds no private key");
        }
        (void)platform::setMode(folder_ / keyFile, fileMode);
        return *stored;
    }
    const std::string key = mcp::PairingCrypto::newPrivateKey();
    std::error_code error;
    // Exclusive creation fails if the file has appeared since the read above, so an existing key
    // is not overwritten. The mode is set at creation, so the key is at no time readable by
    // others.
    platform::FileHandle file = platform::createExclusive(folder_ / keyFile, fileMode, error);
    if (!file.isOpen()) fail(folder_ / keyFile, error);
    error = file.writeAll(platform::asBytes(key + "\n"));
    // On the disk before any pairing is made with it: pairings outlive a crash only with their key.
    if (!error) error = file.trySync();
    if (!error) error = file.close();
    if (!error) error = platform::syncDirectory(folder_);
    if (error) fail(folder_ / keyFile, error);
    return key;
}

// No file means an empty list without a report. A file that is not JSON or not a list also gives
// an empty list, but with one.
std::vector<mcp::AllowedClient> StateFolder::allowedClients() {
    std::vector<mcp::AllowedClient> clients;
    const std::optional<std::string> bytes = read(clientsFile);
    if (!bytes) return clients;
    try {
        const mcp::JSONValue list = mcp::JSONValue::parse(*bytes);
        const mcp::JSONValue::Array* records = list.arrayValue();
        if (!records) {
            problem_(std::string(clientsFile) + ": not a JSON list; no client is allowed");
            return clients;
        }
        // A bad record does not end the loop: of three records with an unreadable second one, two
        // clients are returned and one problem is reported.
        for (const mcp::JSONValue& record : *records) {
            if (auto client = mcp::AllowedClient::fromJSON(record)) {
                clients.push_back(std::move(*client));
            } else {
                problem_(std::string(clientsFile) + ": a record could not be read and was left out");
            }
        }
    } catch (const mcp::JSONParseError&) {
        problem_(std::string(clientsFile) + ": not JSON; no client is allowed");
    }
    return clients;
}

// Writes the whole list, so a client missing from the argument is gone from the file; an empty
// list is stored as an empty JSON list. Sorted keys keep the layout steady from one save to the
// next.
void StateFolder::saveAllowedClients(const std::vector<mcp::AllowedClient>& clients) {
    mcp::JSONValue::Array records;
    records.reserve(clients.size());
    for (const mcp::AllowedClient& client : clients) records.push_back(client.toJSON());
    write(clientsFile, mcp::JSONValue(std::move(records)).encoded(mcp::JSONWriteOptions{.sortKeys = true, .pretty = true}) + "\n");
}

// A missing file gives true without a report. Text that is not JSON, no such member, or a value
// that is not true or false all reach the report at the end.
bool StateFolder::sharing() {
    const std::optional<std::string> bytes = read(settingsFile);
    if (!bytes) return true;
    try {
        const mcp::JSONValue settings = mcp::JSONValue::parse(*bytes);
        if (const mcp::JSONValue* sharing = settings.member("sharing")) {
            if (const auto value = sharing->boolValue()) return *value;
        }
    } catch (const mcp::JSONParseError&) {
    }
    problem_(std::string(settingsFile) + ": no sharing setting; sharing stays on");
    return true;
}

// Replaces the whole file, so the switch is the one setting it holds afterwards.
void StateFolder::saveSharing(bool sharing) {
    write(settingsFile, mcp::JSONValue::object({{"sharing", sharing}}).encoded() + "\n");
}

}  // namespace voxwell::app
