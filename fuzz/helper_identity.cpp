// Fuzzes the helper's identity file as it is read at start: any bytes in the file of "Claude Code"
// either give no identity or one that keeps every identity rule, writes back the same record and
// reads back equal; its pairing values are derived without failing. The seeds are files that the
// helper wrote (unpaired, paired and verified).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"

namespace {

using namespace voxwell::mcp;

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::string_view name = "Claude Code";

/// A folder of this process's own, removed when it exits.
struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fuzz-helper-identity-" + std::to_string(::getpid()));
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const HelperIdentityStore& store() {
    static const Folder folder;
    static const HelperIdentityStore made = [] {
        HelperIdentityStore created(folder.path);
        created.ensureDirectory();
        return created;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    const HelperIdentityStore& identities = store();
    std::ofstream(identities.fileURL(name), std::ios::binary | std::ios::trunc).write(data.data(),
                                                                                   static_cast<std::streamsize>(size));
    const std::optional<HelperIdentity> identity = identities.load(name);
    if (!identity) return 0;

    require(size <= HelperIdentityStore::maxFileBytes);
    require(identity->name == name);
    // The same values make the same identity: nothing was read that the rules refuse.
    require(HelperIdentity::make(identity->clientID, identity->name, identity->privateKey, identity->appPublicKey,
                                 identity->appNonce, identity->clientNonce, identity->verified) == identity);
    const auto pairing = HelperIdentityStore::pairingID(*identity);
    const auto credentials = HelperIdentityStore::credentials(*identity);
    const auto code = HelperIdentityStore::confirmationCode(*identity);
    require(pairing.has_value() == identity->isPaired());
    require(code.has_value() == identity->isPaired());
    if (credentials) require(credentials->pairing == *pairing && credentials->clientID == identity->clientID);
    if (code) require(code->size() == 7 && (*code)[3] == ' ');

    // Stored again, it reads back as it was.
    const std::string path = identities.writeTemporary(*identity).string();
    std::filesystem::rename(path, identities.fileURL(name));
    require(identities.load(name) == identity);
    return 0;
}
