// voxwell-app: the Linux stand-in for the Voxwell desktop app. It serves the app's side of the
// Claude connection (pairing and signed MCP calls over 127.0.0.1) for a folder of recordings, and
// takes the user's part (allowing Claude apps, setup tickets, the sharing switch) on its console.
#include "BuildConfig.h"
#include "VoxwellCore/config/LaunchConfig.h"
#include "VoxwellMCP/service/EndpointLog.h"
#include "voxwell_app/AppConsole.h"
#include "voxwell_app/AppLocation.h"
#include "voxwell_app/AppOptions.h"
#include "voxwell_app/AppService.h"
#include "voxwell_app/FolderLibrary.h"
#include "voxwell_app/StateFolder.h"
#include "platform/Descriptor.h"
#include "platform/Files.h"
#include "platform/ProcessInfo.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace {

using namespace voxwell;

void problem(const std::string& line) { std::cerr << "voxwell-app: " << line << std::endl; }

// In words: the service tries the ports in turn and reports the last one's failure.
std::string listenProblem(const mcp::LoopbackError& error, const std::vector<std::uint16_t>& ports) {
    std::string line = "cannot listen on 127.0.0.1: ";
    switch (error.kind) {
        case mcp::LoopbackError::Kind::portInUse: line += "port " + std::to_string(error.port) + " is in use"; break;
        case mcp::LoopbackError::Kind::notPermitted: line += "not permitted"; break;
        case mcp::LoopbackError::Kind::other: line += error.code; break;
    }
    if (ports.size() > 1) {
        line += " (the last of the ports tried:";
        for (std::size_t i = 0; i < ports.size(); ++i) line += (i == 0 ? " " : ", ") + std::to_string(ports[i]);
        line += ")";
    }
    return line;
}

// Started in the background (as the helper launches the app), standard input is /dev/null: then
// there is no console, and the app serves until it is told to stop.
bool hasConsole() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) return false;
    return !S_ISCHR(status.st_mode) || ::isatty(STDIN_FILENO);
}

int run(const app::AppOptions& options) {
    // Signals are taken by sigwait below, never by a handler on some other thread.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    const app::AppLocation location = app::AppLocation::current();
    std::unique_ptr<app::StateFolder> state;
    std::shared_ptr<mcp::PairingRegistry> registry;
    platform::FileHandle onlyUser;  // held until the process ends
    bool sharing = true;
    try {
        state = std::make_unique<app::StateFolder>(options.state, problem);
        // Two apps on one folder would each save their own allowed list over the other's.
        std::error_code locked;
        onlyUser = platform::lockFile(options.state / "app.lock", 0600, locked);
        if (locked == std::errc::operation_would_block) {
            throw app::StateFolderError(options.state.string() +
                                        ": another voxwell-app uses this state folder; quit it first, or give this "
                                        "one another folder (--state)");
        }
        if (locked) throw app::StateFolderError((options.state / "app.lock").string() + ": " + locked.message());
        registry = mcp::PairingRegistry::create(state->privateKey(), state->allowedClients());
        sharing = options.sharingOn || state->sharing();
    } catch (const app::StateFolderError& error) {
        problem(error.what());
        return 1;
    }
    if (!registry) {
        problem("the private key cannot be used");
        return 1;
    }
    auto library = std::make_shared<app::FolderLibrary>(options.library,
                                                        [](const std::string& line) { problem("library: " + line); });
    app::AppService service(registry, library, location.version, sharing,
                            std::make_shared<mcp::StderrEndpointLog>(build::appBundleIdentifier), {});
    app::AppConsole console(service, *state, location, std::cout, [] { return platform::Instant::now(); });
    registry->setOnChange([&console](mcp::PairingChange change) { console.changed(change); });
    if (options.autoAllow) {
        registry->setAutoAllow(true);
        problem("warning: test mode allows every Claude app that pairs, without asking (VOXWELL_MCP_AUTO_ALLOW)");
    }

    std::uint16_t port = 0;
    try {
        port = service.start(options.ports);
    } catch (const mcp::LoopbackError& error) {
        problem(listenProblem(error, options.ports));
        return 1;
    }
    console.say("listening on 127.0.0.1:" + std::to_string(port));

    std::atomic<bool> consoleEnded{false};
    std::thread reader;
    if (hasConsole()) {
        reader = std::thread([&] {
            console.run(std::cin);
            consoleEnded = true;
            ::kill(::getpid(), SIGTERM);
        });
    }
    int signal = 0;
    sigwait(&stopping, &signal);

    registry->setOnChange(nullptr);
    service.stop();
    std::cout.flush();
    if (reader.joinable()) {
        if (!consoleEnded) std::_Exit(0);  // the reader is blocked in a read that nothing can end
        reader.join();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Console lines must never land in a state file or a client's connection that took their number.
    platform::holdClosedStandardDescriptors();
    ::signal(SIGPIPE, SIG_IGN);
    // Raw: the data folders come from the environment as paths, and must keep their bytes.
    const app::AppOptions options =
        app::AppOptions::parse(std::vector<std::string>(argv + 1, argv + argc),
                               platform::ProcessInfo::environment(platform::ProcessInfo::Bytes::raw),
                               core::LaunchConfig::current());
    switch (options.mode) {
        case app::AppOptions::Mode::help: std::cout << app::AppOptions::usage; return 0;
        case app::AppOptions::Mode::invalid: std::cerr << app::AppOptions::usage; return 64;
        case app::AppOptions::Mode::run: break;
    }
    return run(options);
}
