// The stand-in app's console: one command a line on its input, answers on its output, and the
// pairing requests that the registry reports, shown with their codes as they come in. Output lines
// are written whole under one mutex, since reports arrive on the service's request threads.
#pragma once

#include "VoxwellMCP/service/PairingRegistry.h"
#include "voxwell_app/AppLocation.h"
#include "voxwell_app/AppService.h"
#include "voxwell_app/StateFolder.h"

#include <functional>
#include <istream>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace voxwell::app {

class AppConsole {
public:
    using Clock = std::function<platform::Instant()>;

    AppConsole(AppService& service, StateFolder& state, AppLocation location, std::ostream& out, Clock now);

    /// Reads commands until "quit" or the end of the input.
    void run(std::istream& in);
    /// Runs one command line; false for "quit".
    bool execute(std::string_view line);
    /// What the registry reports: a new request is shown, a change of the allowed list is saved.
    /// A client allowed since the last save that could not be saved is removed again, so that no
    /// Claude app is told it may read what the next start would refuse.
    void changed(mcp::PairingChange change);
    /// One line of output, written whole.
    void say(std::string_view line);

private:
    void ticket();
    void setup();
    /// A leading "~/" of the path is the home folder.
    void bundle(std::string_view path);
    bool desktopCanUseHelper() const;
    void pending();
    void decide(std::string_view code, bool allow);
    void clients();
    void remove(std::string_view id);
    void sharing(std::string_view value);
    /// False when the list could not be saved (and what it newly allowed was removed again).
    bool saveClients();
    bool isAllowed(const mcp::PendingRequest& request);
    /// True when the list on the disk still names this client id.
    bool isStored(std::string_view id);

    AppService& service_;
    StateFolder& state_;
    const AppLocation location_;
    std::ostream& out_;
    const Clock now_;
    std::mutex output_;
    std::mutex shownMutex_;
    std::set<std::string> shown_;  // pairing ids of the requests already shown
    std::mutex saving_;
    std::vector<mcp::AllowedClient> stored_;  // guarded by saving_: the list as it is on the disk
};

}  // namespace voxwell::app
