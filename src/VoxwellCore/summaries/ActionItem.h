// One action item of a summary: the task and, when known, who is to do it. Stored in summary
// records and drafts; a plain value, any thread.
#pragma once

#include <optional>
#include <string>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

struct ActionItem {
    std::string text;
    std::optional<std::string> owner;

    /// {"owner": …, "text": …}; "owner" is left out when absent.
    mcp::JSONValue toJSON() const;
    /// "text" is required; "owner" may be missing or null. Throws DecodingError.
    static ActionItem fromJSON(const mcp::JSONValue& value, const CodingPath& path);

    /// Texts compare by canonical equivalence.
    friend bool operator==(const ActionItem& a, const ActionItem& b);
};

}  // namespace voxwell::core
