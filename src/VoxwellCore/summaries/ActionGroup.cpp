/*
 * Stores an action group as a JSON object, reads it back and compares two groups.
 */
#include "VoxwellCore/summaries/ActionGroup.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

mcp::JSONValue ActionGroup::toJSON() const {
    mcp::JSONValue::Object members;
    members.set("count", count);
    // Only an absent title is left out; an empty one is written.
    if (title) members.set("title", *title);
    return members;
}

ActionGroup ActionGroup::fromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    const JSONObjectReader reader(value, path, {.inexactInteger = InexactInteger::mismatched});
    // The count is taken without a range check, so a negative one passes through unchanged.
    return ActionGroup{reader.optionalString("title"), reader.int64("count")};
}

bool operator==(const ActionGroup& a, const ActionGroup& b) {
    return a.count == b.count && sameOptionalText(a.title, b.title);
}

}  // namespace voxwell::core
