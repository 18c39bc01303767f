// The voxwell-mcp executable: the MCP server over stdio that a Claude app starts, and the `pair`
// command that allows a Claude app with a setup ticket.
#include "BuildConfig.h"
#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"
#include "VoxwellMCP/helper/RunStdio.h"
#include "VoxwellMCP/helper/StdioBridge.h"
#include "VoxwellMCP/helper/URLSessionAppTransport.h"
#include "platform/Descriptor.h"
#include "voxwell_mcp/EnclosingApp.h"
#include "voxwell_mcp/HelperArguments.h"
#include "voxwell_mcp/HelperEnvironment.h"
#include "voxwell_mcp/WorkspaceLauncher.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace voxwell::mcp;

namespace {

constexpr std::int64_t maxReply = 2'097'152;
constexpr int exitUsage = 64;

// Every path ends here: background tasks (a ticket redemption, a launch) are not waited for.
[[noreturn]] void finish(int status) { std::_Exit(status); }

}  // namespace

int main(int argc, char** argv) {
    // Replies and notes must never land in an identity file or a connection that took their number.
    voxwell::platform::holdClosedStandardDescriptors();
    // A closed pipe then fails the write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    const auto app = EnclosingApp::locate(EnclosingApp::executablePath(argc > 0 ? argv[0] : nullptr));
    const std::string version = (app ? EnclosingApp::appVersion(*app) : std::nullopt).value_or("0");

    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    const HelperArguments arguments = HelperArguments::parse(words);
    switch (arguments.kind()) {
    case HelperArguments::Kind::version:
        (void)voxwell::platform::writeAll(STDOUT_FILENO, version + "\n");
        finish(0);
    case HelperArguments::Kind::help:
    case HelperArguments::Kind::invalid:
        (void)voxwell::platform::writeAll(STDERR_FILENO, usageText);
        finish(arguments.kind() == HelperArguments::Kind::help ? 0 : exitUsage);
    case HelperArguments::Kind::serve:
    case HelperArguments::Kind::pair:
        break;
    }

    const HelperEnvironment environment = HelperEnvironment::parse(HelperEnvironment::processVariables());
    HelperIdentityStore identities(HelperIdentityStore::stateDirectory(
        environment.stateDirectory ? std::optional<std::string_view>(*environment.stateDirectory) : std::nullopt));
    const std::string bundleID =
        (app ? EnclosingApp::bundleIdentifier(*app) : std::nullopt).value_or(voxwell::build::appBundleIdentifier);
    const bool pairing = arguments.kind() == HelperArguments::Kind::pair;

    using namespace std::chrono_literals;
    StdioBridge bridge(std::make_unique<URLSessionAppTransport>(maxReply, pairing ? 5s : 30s),
                       std::make_unique<WorkspaceLauncher>(app, bundleID), std::move(identities),
                       environment.ports(), version, StdioBridge::Durations{}, arguments.client(),
                       arguments.ticket());

    if (pairing) {
        const auto [outcome, name] = bridge.setUp();
        (void)voxwell::platform::writeAll(STDOUT_FILENO, BridgeMessages::setupText(outcome, name) + "\n");
        finish(0);
    }
    runStdio(bridge, STDIN_FILENO, STDOUT_FILENO, [] { finish(0); });
    finish(0);
}
