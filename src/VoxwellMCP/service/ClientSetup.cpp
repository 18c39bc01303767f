/*
 * Produces what a user needs to connect an app to the helper: a shell command, a JSON snippet and
 * a bundle archive. All of them use the helper path and the optional ticket given to the
 * constructor. The snippet and the bundle manifest share desktopArguments(), so both start the
 * helper in the same way. Values are kept raw in the object and are quoted where each output is
 * written, by shell or JSON rules.
 */
#include "VoxwellMCP/service/ClientSetup.h"

#include <algorithm>

#include "BuildConfig.h"
#include "VoxwellMCP/protocol/ToolCatalog.h"
#include "VoxwellMCP/service/StoredZip.h"
#include "platform/Unicode.h"

namespace voxwell::mcp {

namespace {

// POSIX shell single quoting: the only character needing care inside '...' is "'" itself.
std::string shellQuoted(std::string_view text) {
    // "it's" becomes 'it'\''s': the quote is closed, an escaped one is added and a new quote
    // opens. An empty text gives '', which the shell still passes as an argument.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

bool isBase64URLText(std::string_view text) {
    // Plain ASCII ranges don't depend on the locale, and no byte of a non-ASCII character matches
    // them.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// A ticket from the registry is base64url and is written as it is. Anything else would be shell
// syntax in a command the user pastes, so it is quoted like the path.
std::string shellTicket(std::string_view ticket) {
    return isBase64URLText(ticket) ? std::string(ticket) : shellQuoted(ticket);
}

}  // namespace

// A version that can't be normalized is replaced by the fallback, so it doesn't stop the setup
// from being made.
ClientSetup::ClientSetup(std::string helperPath_, std::string_view version_, std::optional<std::string> ticket_)
    : helperPath(std::move(helperPath_)),
      version(normalizedVersion(version_).value_or(std::string(fallbackVersion))),
      ticket(std::move(ticket_)) {}

std::optional<std::string> ClientSetup::normalizedVersion(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
        if (pieces.size() > 3) return std::nullopt;
    }
    if (pieces.empty() || pieces.size() > 3) return std::nullopt;
    std::string out;
    for (std::string_view piece : pieces) {
        // ASCII digits only: one byte is one character, so the byte length is the character count.
        if (piece.empty() || piece.size() > 6) return std::nullopt;
        if (!std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
        if (!out.empty()) out += '.';
        out += piece;
    }
    for (std::size_t i = pieces.size(); i < 3; ++i) out += ".0";
    return out;
}

// The JSON writer adds the quotes and escapes, so a quote or backslash in a path can't end the
// string early.
std::string ClientSetup::jsonStringLiteral(std::string_view text) {
    return platform::scrubUTF8(JSONValue(text).encoded());
}

// The ticket is left unquoted here because both users of the list encode each argument as JSON.
std::vector<std::string> ClientSetup::desktopArguments() const {
    std::vector<std::string> args{"--client", std::string(claudeDesktopClient)};
    if (ticket) {
        args.emplace_back("--ticket");
        args.push_back(*ticket);
    }
    return args;
}

std::string ClientSetup::claudeCodeCommand() const {
    const std::string path = shellQuoted(helperPath);
    std::string command;
    // Pairing runs as a command of its own, so the ticket doesn't become part of the registered
    // server command.
    if (ticket) {
        command += path;
        command += " pair --client ";
        command += claudeCodeClient;
        command += " --ticket ";
        command += shellTicket(*ticket);
        command += "; ";
    }
    // Removing first lets the command be pasted again when the server is already registered. With
    // no such entry the removal fails; its output is discarded, and the ";" lets the add run all
    // the same.
    command += "claude mcp remove --scope user ";
    command += serverName;
    command += " >/dev/null 2>&1; claude mcp add --scope user --transport stdio ";
    command += serverName;
    // Ends the options of `claude mcp add`, so that the --client after the path goes to the
    // helper.
    command += " -- ";
    command += path;
    command += " --client ";
    command += claudeCodeClient;
    return command;
}

std::string ClientSetup::claudeDesktopSnippet() const {
    std::string args;
    for (const std::string& arg : desktopArguments()) {
        if (!args.empty()) args += ", ";
        args += jsonStringLiteral(arg);
    }
    // Gives one member without outer braces, to be placed inside an existing JSON object.
    std::string snippet = "\"";
    snippet += serverName;
    snippet += "\": {\n  \"command\": ";
    snippet += jsonStringLiteral(helperPath);
    snippet += ",\n  \"args\": [";
    snippet += args;
    snippet += "]\n}";
    return snippet;
}

JSONValue ClientSetup::bundleManifest() const {
    JSONValue::Array args;
    for (const std::string& arg : desktopArguments()) args.emplace_back(arg);
    JSONValue::Array tools;
    // Names and descriptions come from the catalog, so the manifest lists the same tools.
    for (const ToolCatalog::ToolSummary& summary : ToolCatalog::summaries) {
        tools.push_back(JSONValue::object({{"name", JSONValue(summary.name)},
                                           {"description", JSONValue(summary.description)}}));
    }
    // The command is the helper's path on this machine, so the bundle depends on the helper
    // staying there. The entry point names the readme because the archive carries no program.
    return JSONValue::object({
        {"manifest_version", JSONValue("0.3")},
        {"name", JSONValue(serverName)},
        {"display_name", JSONValue("Voxwell")},
        {"version", JSONValue(version)},
        {"description",
         JSONValue("Read your Voxwell recordings: transcripts with times and speaker names. Read-only.")},
        {"author", JSONValue::object({{"name", JSONValue(build::makerName)}})},
        {"server", JSONValue::object({
                       {"type", JSONValue("binary")},
                       {"entry_point", JSONValue("README.md")},
                       {"mcp_config", JSONValue::object({{"command", JSONValue(helperPath)},
                                                         {"args", JSONValue(std::move(args))}})},
                   })},
        {"tools", JSONValue(std::move(tools))},
        {"compatibility", JSONValue::object({{"platforms", JSONValue::array({JSONValue("darwin")})}})},
    });
}

platform::Bytes ClientSetup::bundleArchive(platform::Instant date) const {
    JSONWriteOptions pretty;
    pretty.pretty = true;
    std::string manifest = bundleManifest().encoded(pretty);
    std::string readme = std::string(readmeText) + "\n";
    // These names are fixed by the manifest: its entry_point must match the readme's name here.
    return storedZip({{"manifest.json", platform::toBytes(manifest)}, {"README.md", platform::toBytes(readme)}},
                     date);
}

}  // namespace voxwell::mcp
