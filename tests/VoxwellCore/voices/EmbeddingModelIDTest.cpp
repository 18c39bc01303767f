/*
 * Pins how a model identity behaves as a value: its key string, its equality with the matching
 * hash, and its JSON form. The tests build identities from name, revision and dimension, then
 * compare the results with literals, so a change to a separator, a field name or the field order
 * shows up here.
 */
#include "VoxwellCore/voices/EmbeddingModelID.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "VoiceFixtures.h"

namespace voxwell::core {
namespace {

using mcp::JSONValue;

TEST(EmbeddingModelID, FixedIdentitiesAndTheirKeys) {
    EXPECT_EQ(EmbeddingModelID::fake().key(), "fake-synthetic@1#256");
    EXPECT_EQ(EmbeddingModelID::communityOneResNet34().key(),
              "pyannote-community-1/wespeaker-resnet34@speaker-diarization-coreml@df2625ac;RilletAudio-0.18.4#256");
    // The dimension is written as a plain signed number with no range check, so -7 and 0 still
    // give a key.
    EXPECT_EQ((EmbeddingModelID{"m", "r", -7}).key(), "m@r#-7");
    EXPECT_EQ((EmbeddingModelID{"m", "r", 0}).key(), "m@r#0");
}

TEST(EmbeddingModelID, EqualityAndHashCoverAllThreeFields) {
    const EmbeddingModelID base{"m", "r", 256};
    EXPECT_EQ(base, (EmbeddingModelID{"m", "r", 256}));
    EXPECT_NE(base, (EmbeddingModelID{"n", "r", 256}));
    EXPECT_NE(base, (EmbeddingModelID{"m", "s", 256}));
    EXPECT_NE(base, (EmbeddingModelID{"m", "r", 255}));
    // The same accented letter as one code point and as a letter plus combining mark: the bytes
    // differ, yet the two must be equal and hash alike, so three insertions leave two entries.
    const EmbeddingModelID composed{"caf\u00e9", "r", 1};
    const EmbeddingModelID decomposed{"cafe\u0301", "r", 1};
    EXPECT_EQ(composed, decomposed);
    std::unordered_set<EmbeddingModelID> set = {composed, decomposed, base};
    EXPECT_EQ(set.size(), 2u);
}

TEST(EmbeddingModelID, JSONKeepsFieldOrderAndNeedsAllThreeKeys) {
    const auto& id = EmbeddingModelID::fake();
    EXPECT_EQ(id.toJSON().encoded({.sortKeys = false}), R"({"name":"fake-synthetic","revision":"1","dimension":256})");
    EXPECT_EQ(EmbeddingModelID::fromJSON(id.toJSON()), id);
    EXPECT_EQ(EmbeddingModelID::fromJSON(JSONValue::parse(R"({"dimension":2,"extra":[],"revision":"r","name":"n"})")),
              (EmbeddingModelID{"n", "r", 2}));
    const struct {
        const char* json;
        DecodingError::Kind kind;
        // The path names the field at fault and is empty when the root itself has the wrong type.
        // The string "2" is a typeMismatch, while 2.5 is a number that is no integer and so
        // dataCorrupted.
        const char* path;
    } failures[] = {
        {R"({"name":"n","dimension":2})", DecodingError::Kind::keyNotFound, "revision"},
        {R"({"name":"n","revision":3,"dimension":2})", DecodingError::Kind::typeMismatch, "revision"},
        {R"({"name":"n","revision":"r","dimension":"2"})", DecodingError::Kind::typeMismatch, "dimension"},
        {R"({"name":"n","revision":"r","dimension":2.5})", DecodingError::Kind::dataCorrupted, "dimension"},
        {R"({"name":null,"revision":"r","dimension":2})", DecodingError::Kind::typeMismatch, "name"},
        {R"(["n","r",2])", DecodingError::Kind::typeMismatch, ""},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.json);
        testing::expectDecodingError([&] { EmbeddingModelID::fromJSON(JSONValue::parse(f.json)); }, f.kind, f.path);
    }
}

}  // namespace
}  // namespace voxwell::core
