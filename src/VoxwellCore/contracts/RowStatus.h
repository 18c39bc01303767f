// The state of one model row, coded as one lower-case letter (not the case name), with its JSON
// coding as that letter. A plain value: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class RowStatus { ready, notRunning, notDownloaded, notLoaded, preparing, aiOff, unavailable };

/// Every state, in the order the app lists them.
inline constexpr std::array<RowStatus, 7> allRowStatuses{
    RowStatus::ready,     RowStatus::notRunning, RowStatus::notDownloaded, RowStatus::notLoaded,
    RowStatus::preparing, RowStatus::aiOff,      RowStatus::unavailable};

/// The state's letter: "r", "n", "d", "l", "p", "a" or "u".
std::string_view rawValue(RowStatus status);
/// Exactly one of the seven letters; none for anything else ("R", "ready", "").
std::optional<RowStatus> parseRowStatus(std::string_view text);

mcp::JSONValue toJSON(RowStatus status);
/// A JSON string holding one of the seven letters; throws DecodingError otherwise.
RowStatus rowStatusFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
