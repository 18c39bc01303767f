// The seam through which the bridge starts the desktop app and asks whether it runs, so that the
// launch logic can be driven by a test double. Implementations hold no mutable state: any thread
// may call any operation at any time; `isRunning` and `launch` may block.
#pragma once

namespace voxwell::mcp {

class AppLaunching {
public:
    virtual ~AppLaunching() = default;

    /// Whether there is an app this launcher could open.
    virtual bool canLaunch() const = 0;
    /// Whether the app runs now (any copy of it).
    virtual bool isRunning() const = 0;
    /// Opens the app in the background; true when it was started. Never fails to its caller.
    virtual bool launch() const = 0;
};

}  // namespace voxwell::mcp
