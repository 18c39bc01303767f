// The texts and the bundle with which the user connects a Claude app to the helper: the Claude Code
// command, the Claude Desktop configuration fragment and the Claude Desktop extension bundle.
// A plain value; nothing here touches the disk or the network. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellJSON/JSONValue.h"
#include "platform/Bytes.h"
#include "platform/Instant.h"

namespace voxwell::mcp {

struct ClientSetup {
    // The name under which the helper is registered in both Claude apps.
    static constexpr std::string_view serverName = "voxwell";
    // The helper's --client values for the two Claude apps.
    static constexpr std::string_view claudeCodeClient = "claude-code";
    static constexpr std::string_view claudeDesktopClient = "claude-desktop";
    static constexpr std::string_view fallbackVersion = "1.0.0";
    static constexpr std::string_view readmeText =
        "Connects Claude to the Voxwell app. The server is the voxwell-mcp helper inside Voxwell.app; "
        "this bundle contains no code or keys.";

    std::string helperPath;             // absolute, stored unchanged
    std::string version;                // three numbers joined by "."
    std::optional<std::string> ticket;  // a setup ticket to include

    // `version` is normalised; the fallback version stands in when it does not normalise.
    ClientSetup(std::string helperPath, std::string_view version, std::optional<std::string> ticket);

    // One line for a shell: pairs in advance with the ticket (when set), then registers the helper.
    std::string claudeCodeCommand() const;
    // A JSON member of four lines for Claude Desktop's configuration.
    std::string claudeDesktopSnippet() const;

    JSONValue bundleManifest() const;
    // The extension bundle: a ZIP of "manifest.json" and "README.md", both dated `date`.
    platform::Bytes bundleArchive(platform::Instant date) const;

    static std::optional<std::string> normalizedVersion(std::string_view text);
    static std::string jsonStringLiteral(std::string_view text);

    friend bool operator==(const ClientSetup&, const ClientSetup&) = default;

private:
    // The helper's arguments as Claude Desktop passes them (snippet and manifest alike).
    std::vector<std::string> desktopArguments() const;
};

}  // namespace voxwell::mcp
