// Display names of Claude apps: the name Voxwell shows and stores for a pairing, the cleaning of
// names that come from outside (the command line, an initialize request, a pairing request), and
// the file-name slug of a name. Pure functions over values: any thread may call them.
#pragma once

#include "VoxwellJSON/JSONValue.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::mcp::ClientName {

/// The name used when nothing usable is given.
inline constexpr std::string_view fallback = "Claude";
/// The most user-perceived characters (grapheme clusters) a cleaned name keeps.
inline constexpr std::size_t maxLength = 64;
inline constexpr std::string_view claudeCode = "claude-code";
inline constexpr std::string_view claudeDesktop = "claude-desktop";

/// Client ids in lower case and the names shown for them.
const std::map<std::string, std::string, std::less<>>& knownNames();

/// Nothing for no id; the known name when the lower-cased id is known; otherwise the id cleaned,
/// in the letter case it came in (nothing when cleaning leaves nothing).
std::optional<std::string> displayName(std::optional<std::string_view> clientID);

/// The name to show for the `clientInfo` of an initialize request (nullptr when absent): a known
/// "name", else the cleaned "title", else the cleaned "name", else the fallback.
std::string fromClientInfo(const JSONValue* clientInfo);

/// The name with blanks collapsed to single spaces, control, format, private-use and unassigned
/// characters (and bytes that are not UTF-8) dropped, cut to `maxLength` characters and trimmed.
/// Nothing for no name, for a name over 1024 UTF-8 bytes, and when nothing is left. Cleaning a
/// cleaned name gives it back unchanged, so stored names can be checked by cleaning them again.
std::optional<std::string> sanitize(std::optional<std::string_view> name);

/// A file-name-safe slug of the name: at most 40 of a-z, 0-9 and single "-" ("client" when none
/// remain), "-", and eight hexadecimal digits of the SHA-256 of the name as given, so names that
/// differ only in case or punctuation still get files of their own.
std::string fileSlug(std::string_view name);

}  // namespace voxwell::mcp::ClientName
