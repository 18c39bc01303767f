// The stand-in app's private state folder (mode 0700): its X25519 private key, its allowed Claude
// apps and its sharing switch, each in a file of mode 0600 replaced atomically when it changes.
// Any thread may call it; writes are serialised so that the last save always holds the latest list.
#pragma once

#include "VoxwellMCP/service/AllowedClient.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace voxwell::app {

/// The folder or one of its files cannot be used.
struct StateFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StateFolder {
public:
    using Problem = std::function<void(const std::string& line)>;

    /// Creates the folder (mode 0700) when needed. Throws StateFolderError, also for an existing
    /// folder that other users can open.
    StateFolder(std::filesystem::path folder, Problem problem);

    const std::filesystem::path& path() const { return folder_; }

    /// The key made at the first start and kept since. Throws StateFolderError when the file
    /// cannot be read or holds no key (it is never replaced silently).
    std::string privateKey();
    /// The stored list; records that cannot be read are reported and left out.
    std::vector<mcp::AllowedClient> allowedClients();
    /// Replaces the stored list; it is on the disk when this returns. Throws StateFolderError.
    void saveAllowedClients(const std::vector<mcp::AllowedClient>& clients);
    /// On when nothing was saved yet.
    bool sharing();
    /// Throws StateFolderError.
    void saveSharing(bool sharing);

private:
    std::optional<std::string> read(const std::string& name);
    void write(const std::string& name, std::string_view bytes);

    const std::filesystem::path folder_;
    const Problem problem_;
    std::mutex writing_;
};

}  // namespace voxwell::app
