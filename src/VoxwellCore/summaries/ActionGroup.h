// A title over the next `count` action items of a flat list, counted from where the previous group
// ended: the stored form of grouped action items. A plain value, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

struct ActionGroup {
    std::optional<std::string> title;
    /// Any value may be stored; grouping reads a negative count as 0.
    std::int64_t count = 0;

    /// {"count": …, "title": …}; "title" is left out when absent.
    mcp::JSONValue toJSON() const;
    /// "count" is required (an integer); "title" may be missing or null. Throws DecodingError.
    static ActionGroup fromJSON(const mcp::JSONValue& value, const CodingPath& path);

    /// Titles compare by canonical equivalence.
    friend bool operator==(const ActionGroup& a, const ActionGroup& b);
};

}  // namespace voxwell::core
