// Fuzzes the stand-in app's state files as they are read at start: the allowed clients and the
// settings. Any bytes give a list whose records all write back and read back equal (or a problem
// line), a registry built from it keeps only valid clients, and the sharing switch reads as on or
// off; nothing throws but the folder error of a file that cannot be read. The seeds are files that
// the app wrote. The first byte chooses the file: even the allowed clients, odd the settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/service/PairingRegistry.h"
#include "voxwell_app/StateFolder.h"

namespace {

using namespace voxwell;

void require(bool condition) {
    if (!condition) std::abort();
}

/// A private folder of this process's own, removed when it exits.
struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("fuzz-app-state-" + std::to_string(::getpid()));
    Folder() {
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& folder() {
    static const Folder made;
    return made.path;
}

const std::string& appKey() {
    static const std::string key = mcp::PairingCrypto::newPrivateKey();
    return key;
}

void write(const std::filesystem::path& path, std::string_view data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::size_t problems = 0;
    app::StateFolder state(folder(), [&problems](const std::string&) { ++problems; });

    if (bytes[0] % 2 == 1) {
        write(folder() / "settings.json", data);
        (void)state.sharing();
        require(problems <= 1);
        return 0;
    }

    write(folder() / "allowed-clients.json", data);
    const std::vector<mcp::AllowedClient> clients = state.allowedClients();
    for (const mcp::AllowedClient& client : clients) {
        const auto back = mcp::AllowedClient::fromJSON(mcp::JSONValue::parse(client.toJSON().encoded()));
        require(back == client);
    }
    const auto registry = mcp::PairingRegistry::create(appKey(), clients);
    require(registry != nullptr);
    const std::vector<mcp::AllowedClient> kept = registry->allowed();
    require(kept.size() <= clients.size());
    for (const mcp::AllowedClient& client : kept) require(client.isValid());
    return 0;
}
