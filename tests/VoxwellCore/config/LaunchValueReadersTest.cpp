/*
 * Exercises the LaunchConfig readers that turn launch texts into typed settings, and the equality
 * of the values they give. Most list readers share one pattern: split into pieces, skip the pieces
 * that make no sense, and keep the rest. When nothing usable is left, the server readers answer
 * nullopt, while parseAlwaysOn answers switches that are all off.
 */
#include "VoxwellCore/config/LaunchConfig.h"

#include <gtest/gtest.h>

namespace voxwell::core {
namespace {

using Servers = std::vector<FakeLocalServer>;
using Model = FakeLocalServer::Model;

// Trimming applies to the whole text only. A space after the prefix becomes part of the name, so
// "fake: massDelete" matches no scenario.
TEST(LaunchValueReaders, SyncScenarioNeedsTheFakePrefixAndAnExactName) {
    EXPECT_EQ(LaunchConfig::parseSyncScenario("fake:massDelete"), FakeSyncScenario::massDelete);
    EXPECT_EQ(LaunchConfig::parseSyncScenario(" \tfake:fresh\u00a0"), FakeSyncScenario::fresh);
    EXPECT_EQ(LaunchConfig::parseSyncScenario("fake: massDelete"), std::nullopt);
    EXPECT_EQ(LaunchConfig::parseSyncScenario("fake:Fresh"), std::nullopt);
    EXPECT_EQ(LaunchConfig::parseSyncScenario("fresh"), std::nullopt);
    EXPECT_EQ(LaunchConfig::parseSyncScenario(std::nullopt), std::nullopt);
}

// Only the first and last characters must be digits, which is why "1..2" passes while ".1" and
// "1." do not. Outer spaces are trimmed, but a space inside refuses the text.
TEST(LaunchValueReaders, VersionIsDigitsAndDotsBetweenDigits) {
    struct Case {
        std::string_view text;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3"}, {"12", "12"},  {"1..2", "1..2"}, {" 2.0 ", "2.0"}, {".1", std::nullopt},
        {"1.", std::nullopt}, {"x1.2", std::nullopt}, {"1.2-beta", std::nullopt}, {"", std::nullopt},
        {"1 .2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LaunchConfig::parseVersion(c.text), c.version);
    }
    EXPECT_EQ(LaunchConfig::parseVersion(std::nullopt), std::nullopt);
}

TEST(LaunchValueReaders, AlwaysOnSwitches) {
    using S = LaunchConfig::AlwaysOnSwitches;
    struct Case {
        std::optional<std::string_view> text;
        S switches;
    };
    // A buffer number counts from 1 to 120. One outside that range is skipped and does not clear a
    // good one: with "buffer:30,buffer:500" and with the pieces swapped, 30 remains. Words ignore
    // case, and the number may carry a plus sign but no space before it.
    const Case cases[] = {
        {"On, CONSENT", {true, true, std::nullopt}},
        {"buffer:30,buffer:500", {false, false, 30}},
        {"buffer:500,buffer:30", {false, false, 30}},
        {"buffer: 30", {false, false, std::nullopt}},
        {"buffer:0", {false, false, std::nullopt}},
        {"buffer:120", {false, false, 120}},
        {"buffer:121", {false, false, std::nullopt}},
        {" BUFFER:+7 ", {false, false, 7}},
        {",,,", {false, false, std::nullopt}},
        {"onn,consent", {false, true, std::nullopt}},
        {"consent,\u0301on", {false, false, std::nullopt}},  // a comma a mark joins is no separator
        {std::nullopt, {false, false, std::nullopt}},
    };
    for (const Case& c : cases) {
        // The text may be absent, so value_or supplies a label for the trace instead of reading an
        // empty optional.
        SCOPED_TRACE(std::string(c.text.value_or("<absent>")));
        EXPECT_EQ(LaunchConfig::parseAlwaysOn(c.text), c.switches);
    }
}

TEST(LaunchValueReaders, LocalServers) {
    struct Case {
        std::string_view text;
        std::optional<Servers> servers;
    };
    // Servers are separated by ";", models by "," and a status follows the last "=", so
    // "a=b=ready" is the model "a=b". A model without a status is ready. An unknown status or an
    // empty name drops the model, and a server left without models is dropped too: "mlx:x=aiOff"
    // ends with no server and gives nullopt. Repeated servers are kept as separate entries.
    const Case cases[] = {
        {"ollama:llama3", Servers{{ServerKind::ollama, {{"llama3", RowStatus::ready}}}}},
        {"Ollama : a=notLoaded, b",
         Servers{{ServerKind::ollama, {{"a", RowStatus::notLoaded}, {"b", RowStatus::ready}}}}},
        {"mlx:x=aiOff", std::nullopt},
        {"mlx:a=b=ready", Servers{{ServerKind::mlx, {{"a=b", RowStatus::ready}}}}},
        {"foo:a;lmstudio:b", Servers{{ServerKind::lmstudio, {{"b", RowStatus::ready}}}}},
        {"lmstudio", std::nullopt},
        {"mlx: =ready, ,x= preparing ", Servers{{ServerKind::mlx, {{"x", RowStatus::preparing}}}}},
        {"mlx:a=r", std::nullopt},  // the row letters are no status names here
        {"other:a;other:a", Servers{{ServerKind::other, {{"a", RowStatus::ready}}}, {ServerKind::other, {{"a", RowStatus::ready}}}}},
        {";;", std::nullopt},
        // Separators are characters: a colon or "=" that a combining mark joins is none.
        {"ollama:\u0301a", std::nullopt},
        {"ollama:a=\u0301ready", Servers{{ServerKind::ollama, {{"a=\u0301ready", RowStatus::ready}}}}},
        {"ollama:a;\u0301mlx:b", Servers{{ServerKind::ollama, {{"a;\u0301mlx:b", RowStatus::ready}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LaunchConfig::parseLocalServers(c.text), c.servers);
    }
    EXPECT_EQ(LaunchConfig::parseLocalServers(std::nullopt), std::nullopt);
    // A status added to this map becomes a word that parseLocalServers may accept, so the count
    // and the absence of "aiOff" are fixed here beside the table that relies on them.
    EXPECT_EQ(LaunchConfig::rowStatusNames().size(), 6u);
    EXPECT_FALSE(LaunchConfig::rowStatusNames().contains("aiOff"));
}

TEST(LaunchValueReaders, ServerApps) {
    using Kinds = std::set<ServerKind>;
    // The result is a set, so order does not matter, and the unknown "foo" is skipped as long as
    // another piece names a kind.
    EXPECT_EQ(LaunchConfig::parseServerApps("Ollama, mlx, foo"), (Kinds{ServerKind::ollama, ServerKind::mlx}));
    EXPECT_EQ(LaunchConfig::parseServerApps("foo"), std::nullopt);
    EXPECT_EQ(LaunchConfig::parseServerApps(",\u3000LLAMACPP\u3000,"), Kinds{ServerKind::llamacpp});
    // The joined comma leaves one long piece that names no kind, so even "mlx" is lost.
    EXPECT_EQ(LaunchConfig::parseServerApps("mlx,\u0301ollama"), std::nullopt);
    EXPECT_EQ(LaunchConfig::parseServerApps(std::nullopt), std::nullopt);
}

TEST(LaunchValueReaders, ModelNamesCompareCanonically) {
    EXPECT_EQ((Model{"caf\u00e9", RowStatus::ready}), (Model{"cafe\u0301", RowStatus::ready}));
    EXPECT_NE((Model{"a", RowStatus::ready}), (Model{"a", RowStatus::preparing}));
    const FakeCall call{"com.example.call", 5, std::nullopt, false};
    // Copying the call and changing one field shows that the end alone makes two calls unequal.
    FakeCall ending = call;
    ending.ends = 10;
    EXPECT_NE(call, ending);
    EXPECT_EQ(call, (FakeCall{"com.example.call", 5, std::nullopt, false}));
}

}  // namespace
}  // namespace voxwell::core
