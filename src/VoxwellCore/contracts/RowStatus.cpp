#include "VoxwellCore/contracts/RowStatus.h"

#include <string>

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
    return "u";
}

std::optional<RowStatus> parseRowStatus(std::string_view text) {
    for (RowStatus status : allRowStatuses) {
        if (rawValue(status) == text) return status;
    }
    return std::nullopt;
}

mcp::JSONValue toJSON(RowStatus status) { return mcp::JSONValue(rawValue(status)); }

RowStatus rowStatusFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(at, "String");
    const auto status = parseRowStatus(*text);
    if (!status) {
        throw DecodingError::dataCorrupted(at, "Cannot initialize RowStatus from invalid String value " +
                                                   std::string(*text));
    }
    return *status;
}

}  // namespace voxwell::core
