// The tool catalog beyond the golden tools/list reply: the short descriptions and the definition builder.
#include "VoxwellMCP/protocol/ToolCatalog.h"

#include <gtest/gtest.h>

#include <string_view>

namespace voxwell::mcp {
namespace {

// Pins the short tool descriptions, including their order, and the input schema that
// ToolCatalog::tool builds. The schemas are compared as encoded text, so a change in key order
// fails as well as a change in content.
TEST(ToolCatalog, SummariesListBothToolsInOrder) {
    ASSERT_EQ(ToolCatalog::summaries.size(), 2u);
    EXPECT_EQ(ToolCatalog::summaries[0].name, "list_recordings");
    EXPECT_EQ(ToolCatalog::summaries[0].description, "List and search recordings.");
    EXPECT_EQ(ToolCatalog::summaries[1].name, "get_transcript");
    EXPECT_EQ(ToolCatalog::summaries[1].description,
              "Read a transcript and its summary, with times and speaker names.");
}

// With no required names the key is left out altogether, not written as an empty array. Both
// schemas refuse additional properties, even when they declare no properties at all.
TEST(ToolCatalog, ToolWritesRequiredOnlyWhenGiven) {
    const std::string_view required[] = {"a"};
    const JSONValue withRequired = ToolCatalog::tool("t", "T", "d", {}, required);
    const JSONValue without = ToolCatalog::tool("t", "T", "d", {}, {});
    EXPECT_EQ(withRequired.member("inputSchema")->encoded(),
              R"({"additionalProperties":false,"properties":{},"required":["a"],"type":"object"})");
    EXPECT_EQ(without.member("inputSchema")->encoded(),
              R"({"additionalProperties":false,"properties":{},"type":"object"})");
}

}  // namespace
}  // namespace voxwell::mcp
