/*
 * Converts a queue reason to its raw text and back, bare or as JSON. The texts are the stored
 * form, so changing one would make values already written with it unreadable.
 */
#include "VoxwellCore/contracts/QueueReason.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(QueueReason reason) {
    switch (reason) {
        case QueueReason::waitingForTurn: return "waitingForTurn";
        case QueueReason::modelsNotReady: return "modelsNotReady";
        case QueueReason::pausedForRecording: return "pausedForRecording";
        case QueueReason::pausedByBackgroundExpiry: return "pausedByBackgroundExpiry";
    }
    // No named reason gets here; the return covers a value cast from outside the enumeration.
    return "waitingForTurn";
}

std::optional<QueueReason> parseQueueReason(std::string_view text) {
    return caseWithRawValue(allQueueReasons, text);
}

mcp::JSONValue toJSON(QueueReason reason) { return mcp::JSONValue(rawValue(reason)); }

QueueReason queueReasonFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "QueueReason", &parseQueueReason);
}

}  // namespace voxwell::core
