/*
 * Codes a row's state as a single letter, in plain text and in JSON. Both readers rest on
 * parseRowStatus, so they accept the same letters.
 */
#include "VoxwellCore/contracts/RowStatus.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(RowStatus status) {
    switch (status) {
        case RowStatus::ready: return "r";
        case RowStatus::notRunning: return "n";
        case RowStatus::notDownloaded: return "d";
        case RowStatus::notLoaded: return "l";
        case RowStatus::preparing: return "p";
        case RowStatus::aiOff: return "a";
        case RowStatus::unavailable: return "u";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; it is written
    // as unavailable.
    return "u";
}

std::optional<RowStatus> parseRowStatus(std::string_view text) {
    return caseWithRawValue(allRowStatuses, text);
}

mcp::JSONValue toJSON(RowStatus status) { return mcp::JSONValue(rawValue(status)); }

RowStatus rowStatusFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON<RowStatus>(value, at, "RowStatus", parseRowStatus);
}

}  // namespace voxwell::core
