// The user's setting for what a transcript copy holds, stored as its text value.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class CopyFormat { off, textOnly, withSpeakers };

inline constexpr std::array<CopyFormat, 3> allCopyFormats = {CopyFormat::off, CopyFormat::textOnly,
                                                             CopyFormat::withSpeakers};

std::string_view rawValue(CopyFormat format);
/// Exact, case-sensitive; any other text gives no value.
std::optional<CopyFormat> parseCopyFormat(std::string_view text);
/// The setting's label: "Off", "Text only", "With speakers and times".
std::string_view label(CopyFormat format);

/// The stored value as a JSON string.
mcp::JSONValue toJSON(CopyFormat format);
/// Nothing unless the value is a string holding one of the three stored values; a settings
/// record holding anything else is corrupt and fails to decode on nothing.
std::optional<CopyFormat> copyFormatFromJSON(const mcp::JSONValue& value);

}  // namespace voxwell::core
