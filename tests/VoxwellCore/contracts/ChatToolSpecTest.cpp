/*
 * Fixes the chat tools on offer, with their order and parameters, and the exact wording of two
 * fixed texts. A change to a name, an order or a quote mark fails here.
 */
#include <gtest/gtest.h>

#include "VoxwellCore/contracts/ChatToolSpec.h"

namespace voxwell::core {
namespace {

TEST(ChatToolSpecTest, OffersSearchThenReadWithTheirParameters) {
    const auto& tools = ChatToolSpec::tools();
    // ASSERT stops the test on a wrong size, since the indexing below would otherwise read past
    // the end.
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].name, "searchTranscript");
    ASSERT_EQ(tools[0].parameters.size(), 1u);
    EXPECT_EQ(tools[0].parameters[0].name, "query");
    EXPECT_EQ(tools[1].name, "readTranscript");
    ASSERT_EQ(tools[1].parameters.size(), 2u);
    EXPECT_EQ(tools[1].parameters[0].name, "from");
    EXPECT_EQ(tools[1].parameters[1].name, "to");
    EXPECT_EQ(tools[1].parameters[1].description, "Where to stop, written m:ss, for example 14:30.");

    ChatToolSpec::Tool swapped = tools[1];
    // Parameter order is part of a tool's equality.
    std::swap(swapped.parameters[0], swapped.parameters[1]);
    EXPECT_NE(swapped, tools[1]);
}

TEST(ChatToolSpecTest, TextsKeepTheirQuotesAndApostrophe) {
    EXPECT_EQ(ChatToolSpec::invalidArgumentsText,
              "The arguments were not valid JSON. Call the tool again with JSON arguments, for example "
              R"({"query": "budget"} or {"from": "1:05", "to": "2:30"}.)");
    // The escape \x27 is an apostrophe; it ends there because "t" is no hex digit.
    EXPECT_EQ(ChatToolSpec::noAnswerText, "Couldn\x27t answer that from the transcript.");
}

}  // namespace
}  // namespace voxwell::core
