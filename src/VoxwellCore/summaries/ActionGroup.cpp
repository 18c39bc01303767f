#include "VoxwellCore/summaries/ActionGroup.h"

#include "VoxwellCore/summaries/SummaryJSON.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

mcp::JSONValue ActionGroup::toJSON() const {
    mcp::JSONValue::Object members;
    members.set("count", count);
    if (title) members.set("title", *title);
    return members;
}

ActionGroup ActionGroup::fromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    const auto& members = SummaryJSON::object(value, path);
    return ActionGroup{SummaryJSON::optionalText(members, "title", path),
                       SummaryJSON::requiredInteger(members, "count", path)};
}

bool operator==(const ActionGroup& a, const ActionGroup& b) {
    return a.count == b.count && sameOptionalText(a.title, b.title);
}

}  // namespace voxwell::core
