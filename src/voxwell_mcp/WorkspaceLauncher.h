// Opens the desktop app in the background and tells whether it runs: the Linux form of the
// workspace launch. The app is the `.app` bundle folder that encloses the helper; a running app
// is a process of this user whose executable is the CFBundleExecutable of a bundle with the
// identifier `bundleID`. Immutable after construction: any thread may call it at any time.
#pragma once

#include "VoxwellMCP/helper/AppLaunching.h"

#include <filesystem>
#include <optional>
#include <string>

namespace voxwell::mcp {

class WorkspaceLauncher final : public AppLaunching {
public:
    /// `appURL`: the app bundle folder, absent when the helper lies in none.
    WorkspaceLauncher(std::optional<std::filesystem::path> appURL, std::string bundleID);

    bool canLaunch() const override;
    bool isRunning() const override;
    /// Starts the bundle's executable in its own session, detached from the helper's stdio.
    bool launch() const override;

    const std::optional<std::filesystem::path>& appURL() const { return appURL_; }
    const std::string& bundleID() const { return bundleID_; }

private:
    std::optional<std::filesystem::path> appURL_;
    std::string bundleID_;
};

}  // namespace voxwell::mcp
