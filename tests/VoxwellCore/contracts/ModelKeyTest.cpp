/*
 * Pins the text forms of server kinds, row statuses and model keys, and the rules for comparing
 * keys. A key is built by a factory or parsed from text, and its id is the text that parse reads
 * back. The tests cover where that round trip holds, where it loses information, and when a key is
 * short enough to be syncable. Equality and hashing work on normalised text, while ids and byte
 * counts use the text as given.
 */
#include "VoxwellCore/contracts/ModelKey.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "VoxwellCore/contracts/RowStatus.h"
#include "VoxwellCore/contracts/ServerKind.h"

namespace voxwell::core {
namespace {

using mcp::JSONValue;

TEST(ServerKindTest, TextsAreTheCaseNamesAndNothingElseReads) {
    // Joining the texts lets one comparison pin the spelling, the order and the number of kinds.
    std::string all;
    for (ServerKind kind : allServerKinds) {
        all += std::string(rawValue(kind)) + " ";
        EXPECT_EQ(parseServerKind(rawValue(kind)), kind);
        EXPECT_EQ(serverKindFromJSON(toJSON(kind)), kind);
    }
    EXPECT_EQ(all, "ollama lmstudio llamacpp mlx other ");
    // Reading neither trims nor folds case, so near misses and the empty text give no kind.
    for (const char* text : {"Ollama", " ollama", "ollama ", "", "lm studio"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseServerKind(text));
    }
    EXPECT_THROW(serverKindFromJSON(JSONValue("OLLAMA")), DecodingError);
    EXPECT_THROW(serverKindFromJSON(JSONValue(1)), DecodingError);
}

TEST(RowStatusTest, StatesAreSingleLetters) {
    std::string all;
    for (RowStatus status : allRowStatuses) {
        all += rawValue(status);
        EXPECT_EQ(parseRowStatus(rawValue(status)), status);
        EXPECT_EQ(rowStatusFromJSON(toJSON(status)), status);
    }
    // Pins the letters together with the order of allRowStatuses; a new or moved status changes
    // this string.
    EXPECT_EQ(all, "rndlpau");
    EXPECT_EQ(parseRowStatus("u"), RowStatus::unavailable);
    for (const char* text : {"U", "unavailable", "ready", "", "rr", "x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseRowStatus(text));
    }
    // The error must carry the path it was given, so it is caught and inspected rather than only
    // expected.
    try {
        rowStatusFromJSON(JSONValue("R"), CodingPath::root() / "s");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.pathText(), "s");
    }
}

TEST(ModelKeyTest, ParsesEveryForm) {
    // Local keys are expected through the Local constructor because ModelKey::local adds the tag
    // itself and would hide a parse that did not. Only the first two bars split:
    // "local|ollama|a|b" gives the model "a|b", which has no colon and becomes "a|b:latest". A
    // wrong prefix, an unknown server or an empty part makes the whole text an unknown key, kept
    // unchanged.
    const struct {
        std::string text;
        ModelKey expected;
        std::string id;  // empty: the text itself
    } cases[] = {
        {"apple", ModelKey::apple(), ""},
        {"Apple", ModelKey::unknown("Apple"), ""},
        {"local|ollama|llama3", ModelKey(ModelKey::Local{ServerKind::ollama, "llama3:latest"}),
         "local|ollama|llama3:latest"},
        {"local|ollama|llama3:8b", ModelKey(ModelKey::Local{ServerKind::ollama, "llama3:8b"}), ""},
        {"local|ollama|a|b", ModelKey(ModelKey::Local{ServerKind::ollama, "a|b:latest"}), "local|ollama|a|b:latest"},
        {"local|lmstudio|qwen", ModelKey(ModelKey::Local{ServerKind::lmstudio, "qwen"}), ""},
        {"local|mlx|m", ModelKey(ModelKey::Local{ServerKind::mlx, "m"}), ""},
        {"local|other|x:1", ModelKey(ModelKey::Local{ServerKind::other, "x:1"}), ""},
        {"hosted|acme|gpt", ModelKey::hosted("acme", "gpt"), ""},
        {"hosted|acme|a|b", ModelKey::hosted("acme", "a|b"), ""},
        {"hosted|a|b|c", ModelKey::hosted("a", "b|c"), ""},
        {"local|Ollama|x", ModelKey::unknown("local|Ollama|x"), ""},
        {"local|ollama|", ModelKey::unknown("local|ollama|"), ""},
        {"local||x", ModelKey::unknown("local||x"), ""},
        {"local|ollama", ModelKey::unknown("local|ollama"), ""},
        {"|local|ollama|x", ModelKey::unknown("|local|ollama|x"), ""},
        {"remote|a|b", ModelKey::unknown("remote|a|b"), ""},
        {"hosted||m", ModelKey::unknown("hosted||m"), ""},
        {"hosted|acme|", ModelKey::unknown("hosted|acme|"), ""},
        {"Local|ollama|x", ModelKey::unknown("Local|ollama|x"), ""},
        {"", ModelKey::unknown(""), ""},
        {"|", ModelKey::unknown("|"), ""},
        {"||", ModelKey::unknown("||"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ModelKey key = ModelKey::parse(c.text);
        EXPECT_EQ(key, c.expected);
        // Checks which alternative is held separately from equality, so a known form cannot pass
        // as an unknown key with the same text.
        EXPECT_EQ(key.value().index(), c.expected.value().index());
        EXPECT_EQ(key.id(), c.id.empty() ? c.text : c.id);
        // Every id reads back as the key it came from.
        EXPECT_EQ(ModelKey::parse(key.id()), key);
    }
}

// A colon anywhere in the name counts as a tag, even when the name is ":" alone. An empty name
// stays empty, and other servers get no tag.
TEST(ModelKeyTest, TagRuleIsForNamedOllamaModelsWithoutATag) {
    EXPECT_EQ(ModelKey::local(ServerKind::ollama, "llama3").id(), "local|ollama|llama3:latest");
    EXPECT_EQ(ModelKey::local(ServerKind::ollama, "").id(), "local|ollama|");
    EXPECT_EQ(ModelKey::local(ServerKind::ollama, "ns/model:q4").id(), "local|ollama|ns/model:q4");
    EXPECT_EQ(ModelKey::local(ServerKind::ollama, ":").id(), "local|ollama|:");
    EXPECT_EQ(ModelKey::local(ServerKind::llamacpp, "llama3").id(), "local|llamacpp|llama3");
    // The case itself holds what it is given.
    EXPECT_EQ(ModelKey(ModelKey::Local{ServerKind::ollama, "llama3"}).id(), "local|ollama|llama3");
}

TEST(ModelKeyTest, HostedCompanyWithABarKeepsItsLossyId) {
    const ModelKey key = ModelKey::hosted("a|b", "c");
    // The company is read up to the first bar, so hosted("a|b", "c") and hosted("a", "b|c") share
    // this id and only the second can be read back. Ids are therefore not unique once a company
    // contains a bar.
    EXPECT_EQ(key.id(), "hosted|a|b|c");
    EXPECT_EQ(ModelKey::parse(key.id()), ModelKey::hosted("a", "b|c"));
    EXPECT_NE(ModelKey::parse(key.id()), key);
}

TEST(ModelKeyTest, ModelNameAndOnDevice) {
    EXPECT_EQ(ModelKey::apple().modelName(), std::nullopt);
    // Bars inside an unknown key are not taken apart, so it has no model name.
    EXPECT_EQ(ModelKey::unknown("x|y|z").modelName(), std::nullopt);
    EXPECT_EQ(ModelKey::local(ServerKind::mlx, "m").modelName(), "m");
    EXPECT_EQ(ModelKey::hosted("c", "m2").modelName(), "m2");
    EXPECT_TRUE(ModelKey::apple().isOnDevice());
    EXPECT_TRUE(ModelKey::local(ServerKind::other, "m").isOnDevice());
    EXPECT_FALSE(ModelKey::hosted("c", "m").isOnDevice());
    // The trailing space makes this an unknown key, and unknown keys do not count as on device.
    EXPECT_FALSE(ModelKey::unknown("apple ").isOnDevice());
}

// Two limits apply together: the id may have at most 160 bytes and the model name at most 120. A
// 31-byte company with a 121-byte model makes an id of 8 + 31 + 121 = 160, so only the model limit
// refuses it. A 33-byte company with a 120-byte model makes 161, so only the id limit does.
TEST(ModelKeyTest, SyncableCountsUTF8BytesOfTheTextsAsGiven) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    auto repeat = [](const std::string& piece, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += piece;
        return text;
    };
    // "hosted|" + company + "|" + model: 8 bytes besides the payload.
    const struct {
        const char* name;
        ModelKey key;
        bool syncable;
    } cases[] = {
        {"id of 160", ModelKey::unknown(std::string(160, 'u')), true},
        {"id of 161", ModelKey::unknown(std::string(161, 'u')), false},
        {"model of 120", ModelKey::hosted(std::string(32, 'c'), std::string(120, 'm')), true},
        {"model of 121", ModelKey::hosted(std::string(31, 'c'), std::string(121, 'm')), false},
        {"60 two-byte characters", ModelKey::hosted("c", repeat(e, 60)), true},
        {"61 two-byte characters", ModelKey::hosted("c", repeat(e, 61)), false},
        {"hosted id of 161", ModelKey::hosted(std::string(33, 'c'), std::string(120, 'm')), false},
        {"model of 145 in an id of 160", ModelKey::local(ServerKind::lmstudio, std::string(120, 'm') + std::string(25, 'n')), false},
        {"local model 120 id 139", ModelKey::local(ServerKind::lmstudio, std::string(120, 'm')), true},
        {"apple", ModelKey::apple(), true},
        // Not normalised first: a decomposed é is three bytes.
        {"decomposed", ModelKey::hosted("c", repeat("e\xCC\x81", 40)), true},
        {"decomposed past", ModelKey::hosted("c", repeat("e\xCC\x81", 41)), false},
    };
    // Multi-byte rows show that bytes are counted, not characters: 60 characters of two bytes make
    // 120 and pass, while 41 decomposed ones make 123 and fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.isSyncable(), c.syncable);
    }
}

TEST(ModelKeyTest, EqualityAndHashCompareNFCFormsWhileIdKeepsTheText) {
    const ModelKey composed = ModelKey::hosted("caf\xC3\xA9", "m");
    const ModelKey decomposed = ModelKey::hosted("cafe\xCC\x81", "m");
    EXPECT_EQ(composed, decomposed);
    // Equal keys must have equal hashes, or an unordered container could hold both spellings as
    // separate entries.
    EXPECT_EQ(std::hash<ModelKey>{}(composed), std::hash<ModelKey>{}(decomposed));
    EXPECT_EQ(decomposed.id(), "hosted|cafe\xCC\x81|m");
    EXPECT_EQ(ModelKey::unknown("caf\xC3\xA9"), ModelKey::unknown("cafe\xCC\x81"));

    // The case takes part: the same texts in another case are another key.
    EXPECT_NE(ModelKey::hosted("ollama", "m"), ModelKey(ModelKey::Local{ServerKind::ollama, "m"}));
    // Parsing "apple" gives the apple key, so an unknown key with that text arises only when built
    // directly, and it stays distinct.
    EXPECT_NE(ModelKey::unknown("apple"), ModelKey::apple());
    EXPECT_NE(ModelKey::local(ServerKind::mlx, "m"), ModelKey::local(ServerKind::other, "m"));

    // Four keys go in and three remain: the two spellings of the company collapse into one.
    std::unordered_set<ModelKey> set{composed, decomposed, ModelKey::apple(), ModelKey::unknown("apple")};
    EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace voxwell::core
