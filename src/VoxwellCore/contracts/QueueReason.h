// Why a recording waits before it is processed, stored as its raw text.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class QueueReason { waitingForTurn, modelsNotReady, pausedForRecording, pausedByBackgroundExpiry };

inline constexpr std::array<QueueReason, 4> allQueueReasons = {
    QueueReason::waitingForTurn, QueueReason::modelsNotReady, QueueReason::pausedForRecording,
    QueueReason::pausedByBackgroundExpiry};

std::string_view rawValue(QueueReason reason);
/// Exact, case-sensitive; any other text gives no value.
std::optional<QueueReason> parseQueueReason(std::string_view text);

mcp::JSONValue toJSON(QueueReason reason);
/// Throws DecodingError unless the value is a string holding a raw text.
QueueReason queueReasonFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
