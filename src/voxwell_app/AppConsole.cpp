/*
 * Reads command lines, runs them against the service and prints the answers, while registry
 * reports come in through changed() from other threads. The commands that allow or remove a client
 * change only the registry; its report then leads to saveClients(), which writes the list and
 * keeps stored_ equal to the last one written. Those commands afterwards look at the registry or
 * stored_ to tell the user what really lasted. Separate mutexes guard output, shown requests and
 * saving: say() may be called with saving_ held, but registry().remove() must not be, because its
 * report takes saving_ again.
 */
#include "voxwell_app/AppConsole.h"

#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellMCP/service/ClientSetup.h"
#include "VoxwellMCP/service/HelperProblem.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace voxwell::app {
namespace {

constexpr std::string_view commandList =
    "commands: ticket, setup, bundle <path>, pending, allow <code>, deny <code>, clients, remove <client id>, "
    "sharing on|off, quit";

/// The command word and the rest of the line, without the blanks around them.
std::pair<std::string_view, std::string_view> splitCommand(std::string_view line) {
    const auto trim = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) return std::string_view();
        return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    };
    line = trim(line);
    const auto space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return {line, {}};
    // The rest is trimmed again but keeps its inner blanks: "allow  123 456" gives "allow" and
    // "123 456".
    return {line.substr(0, space), trim(line.substr(space))};
}

/// The digits of a confirmation code, however it was typed ("123 456" or "123456").
std::string digitsOf(std::string_view code) {
    std::string digits;
    for (char c : code) {
        // A character other than a digit or a space empties the whole result, so "12a" gives ""
        // rather than "12", and decide() matches nothing.
        if (c >= '0' && c <= '9') digits += c;
        else if (c != ' ') return {};
    }
    return digits;
}

/// A leading "~/" names the home folder, as a shell would read it: $HOME, else the user database.
std::filesystem::path expandHome(std::string_view path) {
    if (path != "~" && !path.starts_with("~/")) return std::filesystem::path(path);
    const char* home = std::getenv("HOME");
    const std::string folder = home && *home ? std::string(home) : platform::homeDirectory().string();
    return std::filesystem::path(folder + std::string(path.substr(1)));
}

constexpr std::string_view notForClaudeDesktop =
    "Claude Desktop can't use the helper at this location: its path is not valid UTF-8, and Claude "
    "Desktop's settings can only name UTF-8 paths. Move the app to a folder with a UTF-8 name.";

std::string isoDate(platform::Instant instant) {
    return platform::DateFormat::format(instant, "yyyy-MM-dd'T'HH:mm:ssXXX", {"en_US_POSIX", "UTC"});
}

}  // namespace

// stored_ starts as the registry's list, so the saved clients must be loaded into the registry
// before the console is built; otherwise stored_ would not match the disk.
AppConsole::AppConsole(AppService& service, StateFolder& state, AppLocation location, std::ostream& out, Clock now)
    : service_(service),
      state_(state),
      location_(std::move(location)),
      out_(out),
      now_(std::move(now)),
      stored_(service_.registry().allowed()) {}

void AppConsole::say(std::string_view line) {
    const std::lock_guard lock(output_);
    out_ << line << '\n' << std::flush;
}

void AppConsole::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!execute(line)) return;
    }
}

bool AppConsole::execute(std::string_view line) {
    const auto [command, argument] = splitCommand(line);
    if (command.empty()) return true;
    if (command == "quit") return false;
    if (command == "ticket") ticket();
    else if (command == "setup") setup();
    else if (command == "bundle") bundle(argument);
    else if (command == "pending") pending();
    else if (command == "allow") decide(argument, true);
    else if (command == "deny") decide(argument, false);
    else if (command == "clients") clients();
    else if (command == "remove") remove(argument);
    else if (command == "sharing") sharing(argument);
    else say(commandList);
    return true;
}

void AppConsole::changed(mcp::PairingChange change) {
    switch (change) {
        case mcp::PairingChange::newRequest: {
            // Reports can overlap: each request is shown once, whichever report shows it.
            for (const mcp::PendingRequest& request : service_.registry().pendingRequests(now_())) {
                {
                    const std::lock_guard lock(shownMutex_);
                    // Testing and inserting are one step under the lock, so of two overlapping
                    // reports only one finds the pairing new. The lock ends before the line is
                    // printed.
                    if (!shown_.insert(request.pairing).second) continue;
                }
                say("pairing request from " + request.name + ", code " + request.code + " (allow " + request.code +
                    " / deny " + request.code + ")");
            }
            return;
        }
        case mcp::PairingChange::allowedByTicket:
            // On failure saveClients() has already said what went wrong, and the success line
            // would be false.
            if (saveClients()) say("a Claude app was allowed with a setup ticket");
            return;
        case mcp::PairingChange::updated:
            saveClients();
            return;
    }
}

bool AppConsole::saveClients() {
    std::vector<mcp::AllowedClient> unsaved;
    {
        // Held from reading the registry to updating stored_, so that overlapping reports can't
        // write an older list over a newer one. The list is read here, not passed in, so even a
        // late report saves the current state.
        const std::lock_guard lock(saving_);
        std::vector<mcp::AllowedClient> current = service_.registry().allowed();
        try {
            state_.saveAllowedClients(current);
            stored_ = std::move(current);
            return true;
        } catch (const StateFolderError& error) {
            say(std::string("could not save the allowed clients: ") + error.what());
        }
        // Clients the disk already names are kept: with A stored and A and B in the registry, only
        // B is taken back.
        for (mcp::AllowedClient& client : current) {
            if (std::find(stored_.begin(), stored_.end(), client) == stored_.end()) unsaved.push_back(std::move(client));
        }
    }
    // Removing reports a change, which saves again: so it runs with no lock of ours held.
    for (const mcp::AllowedClient& client : unsaved) {
        // With B and C unsaved, removing B reports a change, whose own failing save already
        // removes C. Back in this loop remove() gives false for C, so it isn't announced twice.
        if (service_.registry().remove(client.id)) say(client.name + " is not allowed, as it could not be saved");
    }
    return false;
}

bool AppConsole::isAllowed(const mcp::PendingRequest& request) {
    const auto clients = service_.registry().allowed();
    return std::any_of(clients.begin(), clients.end(), [&](const mcp::AllowedClient& client) {
        // The pairing id must match too, so an earlier allowance of the same client and key does
        // not pass for this request.
        return client.id == request.id && client.publicKey == request.publicKey && client.pairing == request.pairing;
    });
}

void AppConsole::ticket() {
    const std::string ticket = service_.registry().issueTicket(now_());
    say(ticket);
    say(mcp::ClientSetup(location_.helper.string(), location_.version, ticket).claudeCodeCommand());
}

void AppConsole::setup() {
    const mcp::ClientSetup setup(location_.helper.string(), location_.version, std::nullopt);
    say("Claude Code, in a terminal:");
    say(setup.claudeCodeCommand());
    if (!desktopCanUseHelper()) {
        say(notForClaudeDesktop);
        return;
    }
    say("Claude Desktop, inside \"mcpServers\" of claude_desktop_config.json:");
    say(setup.claudeDesktopSnippet());
}

bool AppConsole::desktopCanUseHelper() const {
    // Only this problem stops the stand-in: it runs from no Applications folder, and a missing
    // helper shows when the command is used.
    return mcp::detectHelperProblem(location_.helper.string(), true, platform::homeDirectory().string()) !=
           mcp::HelperProblem::notUTF8;
}

void AppConsole::bundle(std::string_view path) {
    if (path.empty()) {
        say("usage: bundle <path>");
        return;
    }
    if (!desktopCanUseHelper()) {
        say(notForClaudeDesktop);
        return;
    }
    const std::filesystem::path target = expandHome(path);
    const platform::Bytes archive =
        mcp::ClientSetup(location_.helper.string(), location_.version, std::nullopt).bundleArchive(now_());
    // The temporary file lies in the target's own folder because a rename can't cross file
    // systems. For "/tmp/a.zip" it is "/tmp/.a.zip." plus a random token. The target is touched
    // only by the final rename, so a failed write leaves an older bundle as it was.
    const std::filesystem::path temporary =
        target.parent_path() / ("." + target.filename().string() + "." + mcp::randomToken(8));
    std::error_code error;
    platform::FileHandle file = platform::createExclusive(temporary, 0644, error);
    // When the file did not open, the error from createExclusive is what the last line reports, so
    // it must be set in that case; nothing is removed, as no file of ours was made.
    if (file.isOpen()) {
        error = file.writeAll(archive);
        // Each step runs only when the one before it succeeded. Closing comes before the rename
        // because a write error may show only then.
        if (!error) error = file.close();
        if (!error) error = platform::renameFile(temporary, target);
        if (error) (void)platform::removeFile(temporary);
    }
    say(error ? "could not write " + target.string() + ": " + error.message() : "wrote " + target.string());
}

void AppConsole::pending() {
    const platform::Instant now = now_();
    const auto requests = service_.registry().pendingRequests(now);
    if (requests.empty()) {
        say("no pending requests");
        return;
    }
    for (const mcp::PendingRequest& request : requests) {
        // Rounded up so that a request with 0.2 s left shows 1 s, not 0; one that has just run out
        // gives a negative number, which is shown as 0.
        const double left = std::max(0.0, std::ceil(request.expiresAt.timeIntervalSince(now)));
        say(request.code + "  " + request.name + "  (expires in " + std::to_string(static_cast<long>(left)) + " s)");
    }
}

void AppConsole::decide(std::string_view code, bool allow) {
    const std::string digits = digitsOf(code);
    const platform::Instant now = now_();
    for (const mcp::PendingRequest& request : service_.registry().pendingRequests(now)) {
        // Both codes are reduced to digits, so the spacing doesn't matter. The empty check keeps a
        // mistyped code from matching a request whose own code also reduces to nothing.
        if (digits.empty() || digitsOf(request.code) != digits) continue;
        const bool done = allow ? service_.registry().allow(request.id, now) : service_.registry().deny(request.id, now);
        if (done) {
            // An allowed client that could not be saved was removed again, and said so.
            if (!allow) say("denied " + request.name);
            else if (isAllowed(request)) say("allowed " + request.name);
            return;
        }
    }
    say("no pending request with code " + std::string(code));
}

void AppConsole::clients() {
    const auto clients = service_.registry().allowed();
    if (clients.empty()) {
        say("no allowed clients");
        return;
    }
    for (const mcp::AllowedClient& client : clients) {
        say(client.id + "  " + client.name + "  allowed " + isoDate(client.allowedAt));
    }
}

bool AppConsole::isStored(std::string_view id) {
    const std::lock_guard lock(saving_);
    // Reads the list of the last successful save, not the registry, and takes saving_, so a save
    // under way finishes first.
    return std::any_of(stored_.begin(), stored_.end(), [&](const mcp::AllowedClient& client) { return client.id == id; });
}

void AppConsole::remove(std::string_view id) {
    if (!service_.registry().remove(id)) {
        say("no allowed client " + std::string(id));
        return;
    }
    // The removal saved itself (or failed to) before remove returned: a list that still holds the
    // client allows it again at the next start, which the user must not take for a lasting removal.
    if (isStored(id)) {
        say("removed " + std::string(id) + " until Voxwell quits: the change could not be saved, so it is allowed "
            "again at the next start");
    } else {
        say("removed " + std::string(id));
    }
}

void AppConsole::sharing(std::string_view value) {
    if (value != "on" && value != "off") {
        say(std::string("sharing ") + (service_.state().serving() ? "on" : "off") + " (sharing on|off)");
        return;
    }
    const bool on = value == "on";
    // Applied before it is saved, so a failed save still leaves the switch in force for this run.
    service_.state().setServing(on, now_());
    const std::string said = on ? "sharing on" : "sharing off";
    try {
        state_.saveSharing(on);
    } catch (const StateFolderError& error) {
        say(std::string("could not save the setting: ") + error.what());
        // The stored setting holds again at the next start.
        say(said + " until Voxwell quits: the setting could not be saved");
        return;
    }
    say(said);
}

}  // namespace voxwell::app
