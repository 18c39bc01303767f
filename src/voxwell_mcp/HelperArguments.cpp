/*
 * Turns the words after the program name into one HelperArguments value, which main switches on.
 * The whole line is searched for --version and --help before any pair is read, so these win even
 * on a line that is otherwise invalid, or where they stand as a flag's value.
 */
#include "voxwell_mcp/HelperArguments.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/protocol/ClientName.h"

#include <algorithm>

namespace voxwell::mcp {

const std::string_view usageText =
    "usage: voxwell-mcp [--client <id>] [--ticket <setup ticket>]\n"
    "       voxwell-mcp pair --client <id> --ticket <setup ticket>\n"
    "       voxwell-mcp --version | --help\n"
    "The MCP server for the Voxwell app, spoken over stdio. Set it up from Voxwell: Settings → Claude,\n"
    "which writes these arguments. `pair` allows a Claude app with a one-time setup ticket, then exits.\n"
    "Claude's config needs no environment. For tests only: VOXWELL_MCP_PORT (one port instead of the\n"
    "well-known ones) and VOXWELL_MCP_STATE_DIR (another folder for the pairing keys).\n";

HelperArguments HelperArguments::parse(std::span<const std::string> words) {
    const auto has = [&](std::string_view word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    if (has("--version")) return version();
    if (has("--help")) return help();

    const bool pairing = !words.empty() && words.front() == "pair";
    std::optional<std::string> client;
    std::optional<std::string> ticket;
    // Steps over flag and value together, starting after "pair" if present. For "pair --client x",
    // i is 1 and the value is at 2; with "x" left off, i + 1 equals the size 2 and the line is
    // invalid.
    for (std::size_t i = pairing ? 1 : 0; i < words.size(); i += 2) {
        const std::string& flag = words[i];
        if ((flag != "--client" && flag != "--ticket") || i + 1 == words.size()) return invalid();
        const std::string& value = words[i + 1];
        if (flag == "--client") {
            client = ClientName::displayName(value);
        } else {
            // A malformed value also clears a ticket taken from an earlier pair, and parsing goes
            // on.
            ticket = PairingCrypto::isValidLongToken(value) ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    return pairing ? pair(std::move(client), std::move(ticket)) : serve(std::move(client), std::move(ticket));
}

}  // namespace voxwell::mcp
