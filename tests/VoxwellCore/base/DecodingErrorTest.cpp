/*
 * Builds coding paths step by step from a root and checks their text and keys, then checks how a
 * decoding error joins such a path with its kind and description.
 */
#include "VoxwellCore/base/DecodingError.h"

#include <gtest/gtest.h>

namespace voxwell::core {
namespace {

TEST(DecodingErrorTest, PathsNameKeysAndIndicesFromTheRoot) {
    const CodingPath root = CodingPath::root();
    const CodingPath rows = root / "rows";
    const CodingPath row = rows[3];
    const CodingPath key = row / "key";
    EXPECT_EQ(key.text(), "rows[3].key");
    EXPECT_EQ(root.text(), "");
    EXPECT_EQ((CodingPath::root("document") / "turns").text(), "document.turns");
    // An index is a key with an empty name and a number, so "rows[3].key" is three keys, not two.
    const std::vector<CodingKey> expected{{"rows", std::nullopt}, {"", 3}, {"key", std::nullopt}};
    EXPECT_EQ(key.keys(), expected);
}

TEST(DecodingErrorTest, CarriesKindPathAndDescription) {
    const CodingPath root = CodingPath::root();
    const CodingPath job = root / "job";
    const DecodingError missing = DecodingError::keyNotFound(job, "id");
    EXPECT_EQ(missing.kind(), DecodingError::Kind::keyNotFound);
    // The error is given the path of the object and the absent key, and appends the key itself.
    EXPECT_EQ(missing.pathText(), "job.id");
    EXPECT_EQ(missing.description(), "No value associated with key \"id\".");
    EXPECT_STREQ(missing.what(), "keyNotFound at job.id: No value associated with key \"id\".");

    const DecodingError corrupted = DecodingError::dataCorrupted(root, "Not a row reference");
    EXPECT_EQ(corrupted.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_TRUE(corrupted.codingPath().empty());
    // With an empty path the " at ..." part is left out altogether.
    EXPECT_STREQ(corrupted.what(), "dataCorrupted: Not a row reference");
}

}  // namespace
}  // namespace voxwell::core
