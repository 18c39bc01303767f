/*
 * Writes an action item as a JSON object, reads it back and compares two items, with an absent
 * owner left out on writing and accepted on reading.
 */
#include "VoxwellCore/summaries/ActionItem.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

mcp::JSONValue ActionItem::toJSON() const {
    mcp::JSONValue::Object members;
    if (owner) members.set("owner", *owner);
    members.set("text", text);
    return members;
}

ActionItem ActionItem::fromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    const JSONObjectReader reader(value, path);
    return ActionItem{reader.string("text"), reader.optionalString("owner")};
}

// Written out because a defaulted comparison would tell canonically equivalent texts apart.
bool operator==(const ActionItem& a, const ActionItem& b) {
    return sameText(a.text, b.text) && sameOptionalText(a.owner, b.owner);
}

}  // namespace voxwell::core
