/*
 * Checks how a context size and an instruction size are divided into a reserve, a margin and what
 * remains for a chunk, then checks the separate step that scales a budget by 0.75. The rows sit on
 * the points where a rule changes and at both ends of the 64-bit range, where plain subtraction
 * would overflow.
 */
#include "VoxwellCore/summaries/TokenBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace voxwell::core {
namespace {

constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();

TEST(TokenBudgetTest, ArithmeticOfOneCall) {
    struct Case {
        std::int64_t context, instructions;
        std::int64_t reserve, margin, chunkBudget;
        bool fits;
    };
    // The reserve is an eighth of the context held between 300 and 900, and the margin is a tenth,
    // rounded down. For 4096 and 1000 that is 4096 - 1000 - 512 - 409 = 2175. A chunk budget of
    // 156 does not fit and 256 does. Negative inputs count as 0, and so does a negative remainder.
    const std::vector<Case> cases = {
        {4096, 1000, 512, 409, 2175, true},
        {2048, 1500, 300, 204, 44, false},
        {2407, 0, 300, 240, 1867, true},
        {2408, 0, 301, 240, 1867, true},
        {7200, 0, 900, 720, 5580, true},
        {1000, 444, 300, 100, 156, false},
        {1000, 344, 300, 100, 256, true},
        {1000, 300, 300, 100, 300, true},
        {0, 0, 300, 0, 0, false},
        {-5, -7, 300, 0, 0, false},
        {maxInt, 0, 900, maxInt / 10, maxInt - 900 - maxInt / 10, true},
        {maxInt, maxInt, 900, maxInt / 10, 0, false},
        {0, maxInt, 300, 0, 0, false},
        {minInt, minInt, 300, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.context << " " << c.instructions);
        const TokenBudget budget(c.context, c.instructions);
        EXPECT_GE(budget.contextSize(), 0);
        EXPECT_GE(budget.instructionTokens(), 0);
        EXPECT_EQ(budget.reserve(), c.reserve);
        EXPECT_EQ(budget.margin(), c.margin);
        EXPECT_EQ(budget.chunkBudget(), c.chunkBudget);
        EXPECT_EQ(budget.fitsBudget(), c.fits);
    }
    EXPECT_EQ(TokenBudget::tightened(1001), 750);
    EXPECT_EQ(TokenBudget::tightened(0), 0);
    // The product is cut toward zero: -2.25 becomes -2, not -3.
    EXPECT_EQ(TokenBudget::tightened(-3), -2);
    EXPECT_EQ(TokenBudget::tightened(maxInt), static_cast<std::int64_t>(static_cast<double>(maxInt) * 0.75));
    EXPECT_EQ(TokenBudget::tightened(minInt), static_cast<std::int64_t>(static_cast<double>(minInt) * 0.75));
}

}  // namespace
}  // namespace voxwell::core
