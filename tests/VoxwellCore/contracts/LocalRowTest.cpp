/*
 * Checks what makes two LocalRow values, or two ServerKindSet values, equal. The row test changes
 * one field of a full row per case, so a failure points at the field that was compared wrongly.
 */
#include <gtest/gtest.h>

#include "VoxwellCore/contracts/LocalRow.h"

namespace voxwell::core {
namespace {

TEST(LocalRowTest, EveryFieldCountsAndAbsentDiffersFromAnyValue) {
    const LocalRow row{ModelKey::local(ServerKind::ollama, "llama3:8b"), RowStatus::ready, "Mod\u00e8le 3", 8192, true};
    struct Case {
        const char* name;
        LocalRow other;
        bool equal;
    };
    // Works on a copy, so the cases stay independent of each other and of row.
    const auto changed = [&](auto change) {
        LocalRow copy = row;
        change(copy);
        return copy;
    };
    const Case cases[] = {
        {"same", row, true},
        {"decomposed name", changed([](LocalRow& r) { r.displayName = "Mode\u0300le 3"; }), true},
        {"no context size", changed([](LocalRow& r) { r.contextSize.reset(); }), false},
        {"tools unknown against true", changed([](LocalRow& r) { r.supportsTools.reset(); }), false},
        {"status", changed([](LocalRow& r) { r.status = RowStatus::notLoaded; }), false},
        {"same model on another server",
         changed([](LocalRow& r) { r.key = ModelKey::local(ServerKind::lmstudio, "llama3:8b"); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row == c.other, c.equal);
    }
    // Absent against false needs its own pair: a comparison that read absent as false would still
    // pass the table's case against true.
    LocalRow unknownTools = row;
    unknownTools.supportsTools.reset();
    LocalRow noTools = row;
    noTools.supportsTools = false;
    EXPECT_NE(unknownTools, noTools);
}

// Order of listing must not matter, but a missing kind must: {ollama, mlx} equals {mlx, ollama}
// and differs from {ollama}.
TEST(LocalRowTest, ServerKindSetsCompareByTheirKinds) {
    EXPECT_EQ(ServerKindSet{}, ServerKindSet{});
    EXPECT_NE(ServerKindSet{}, ServerKindSet{ServerKind::other});
    EXPECT_EQ((ServerKindSet{ServerKind::ollama, ServerKind::mlx}), (ServerKindSet{ServerKind::mlx, ServerKind::ollama}));
    EXPECT_NE((ServerKindSet{ServerKind::ollama, ServerKind::mlx}), (ServerKindSet{ServerKind::ollama}));
}

}  // namespace
}  // namespace voxwell::core
