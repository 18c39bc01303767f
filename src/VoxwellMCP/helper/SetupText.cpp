/*
 * Turns a setup outcome into the text to print, with the client's name worked into it. The switch
 * returns directly for outcomes with a text of their own and leaves the rest to the closing
 * return.
 */
#include "VoxwellMCP/helper/BridgeMessages.h"

namespace voxwell::mcp::BridgeMessages {

std::string setupText(SetupOutcome outcome, std::string_view name) {
    // Copied because a string view cannot be joined to a literal with +.
    const std::string n(name);
    // Built before the switch because six outcomes, failed among them, end with or contain this
    // sentence.
    const std::string askFirstTime = "Voxwell will ask you to allow " + n + " the first time it reads.";
    switch (outcome) {
    case SetupOutcome::allowed:
        return "Voxwell: " + n + " can now read your transcripts.";
    case SetupOutcome::alreadyAllowed:
        return "Voxwell: " + n + " is already allowed to read your transcripts.";
    case SetupOutcome::expired:
    case SetupOutcome::noTicket:
        return "Voxwell: this setup command is over 10 minutes old or was already used. " + askFirstTime +
               " To skip that, copy a new command in Voxwell (Settings → Claude).";
    case SetupOutcome::denied:
        return "Voxwell: " + n + " was not allowed a moment ago. Ask again in a few minutes.";
    case SetupOutcome::notOpen:
        return "Voxwell isn't open, so it couldn't allow " + n + " yet. " + askFirstTime;
    case SetupOutcome::notSharing:
        return "Voxwell isn't sharing with Claude (Settings → Claude → “Let Claude read transcripts”), so it "
               "couldn't allow " +
               n + " yet. " + askFirstTime;
    case SetupOutcome::busy:
        return "Voxwell has too many permission requests right now. " + askFirstTime;
    case SetupOutcome::stateUnavailable:
        // This is the message constant of BridgeMessages, not the enumerator of the same name,
        // which needs its SetupOutcome prefix.
        return std::string(stateUnavailable);
    case SetupOutcome::failed:
        // Goes on to the closing return, which also covers a value outside the enumeration.
        break;
    }
    return "Voxwell couldn't confirm the setup. " + askFirstTime;
}

}  // namespace voxwell::mcp::BridgeMessages
