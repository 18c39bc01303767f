// The fixed English texts the helper shows the person using Claude, mostly as tool results marked
// as errors. Each says what happened and what to do in the desktop app; they are used byte for byte.
// Constants and pure functions: any thread may use them.
#pragma once

#include "VoxwellMCP/helper/SetupOutcome.h"
#include "VoxwellMCP/protocol/MCPServer.h"

#include <string>
#include <string_view>

namespace voxwell::mcp::BridgeMessages {

// The texts are UTF-8: "→" is U+2192 and the quotes around the switch's name are U+201C and U+201D;
// apostrophes are plain ASCII. The set-up text belongs to the protocol's server, which answers the
// not-set-up case itself; it is named here with the helper's other texts.
inline constexpr std::string_view notSetUp = MCPServer::notSetUpText;
inline constexpr std::string_view notSharing =
    "Voxwell is open but isn't sharing with Claude. In Voxwell, open Settings → Claude and turn on "
    "“Let Claude read transcripts”.";
inline constexpr std::string_view notOpen =
    "Voxwell isn't open. Open Voxwell and try again.";
inline constexpr std::string_view didNotStart =
    "Voxwell didn't start in time. Open Voxwell, check Settings → Claude, and try again.";
inline constexpr std::string_view notAccepted =
    "Voxwell didn't accept the request from this Claude app. Try again. If it keeps happening, "
    "remove this app in Voxwell (Settings → Claude → Allowed apps), then ask again.";
inline constexpr std::string_view impostor =
    "Something other than Voxwell answered, so Claude didn't use the reply. Make sure Voxwell is "
    "open, quit any other copy of Voxwell, and try again.";
inline constexpr std::string_view connectionLost =
    "Voxwell stopped answering partway through. Make sure Voxwell is open, then try again.";
inline constexpr std::string_view timedOut =
    "Voxwell took too long to answer. Try again.";
inline constexpr std::string_view denied =
    "Voxwell didn't allow this Claude app to read transcripts. If that was a mistake, ask again in a "
    "few minutes and click Allow in Voxwell.";
inline constexpr std::string_view busy =
    "Voxwell has too many permission requests right now. Answer any that are waiting in Voxwell "
    "(Settings → Claude), or wait 10 minutes, then ask again.";
// The last two name the default state folder, also when a test override moves it.
inline constexpr std::string_view unproven =
    "Something answered for Voxwell, but it couldn't prove it's the Voxwell this Claude app was "
    "allowed in, so Claude didn't use it. Make sure Voxwell is open and Settings → Claude → “Let "
    "Claude read transcripts” is on, then try again. If Voxwell doesn't list this Claude app under "
    "Allowed apps (for example after its data was reset), delete the folder ~/Library/Application "
    "Support/Voxwell MCP and ask again: Voxwell will show a new request.";
inline constexpr std::string_view stateUnavailable =
    "Claude's connection to Voxwell couldn't save its settings in ~/Library/Application "
    "Support/Voxwell MCP. Check that folder, then try again.";

// Texts that carry a confirmation code ("123 456"); a missing code is passed as the empty text.
std::string permissionNeeded(std::string_view code);
std::string stillWaiting(std::string_view code);
std::string askingAgain(std::string_view code);

// For an app status that brings no text of its own.
std::string httpErrorText(int status);

// The one line that the `pair` command prints for its outcome and the client name.
std::string setupText(SetupOutcome outcome, std::string_view name);

}  // namespace voxwell::mcp::BridgeMessages
