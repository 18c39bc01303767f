/*
 * Parses launch arguments and environment variables into a record and compares it with the
 * defaults plus a few stated changes. Keys fall into three groups: some always count, some need a
 * test mode (the fake engine or UI testing), and some need UI testing itself. Whole records are
 * compared, so a row in the main table also shows that no other compared field moved. The later
 * tests go closer into the port's text, the clock, equality and the constants.
 */
#include "VoxwellCore/config/LaunchConfig.h"

#include <gtest/gtest.h>

#include <functional>

namespace voxwell::core {
namespace {

using Args = LaunchConfig::Arguments;
using Env = LaunchConfig::Environment;

// This opens only the test gate, while the arguments below open the test gate and the UI-test
// gate. Rows choose between them to show which gate a key stands behind.
const Args fake{"/app", "-useFakeEngine"};
const Args ui{"/app", "-uiTesting"};

// The record of `arguments` and `environment` equals the data-model defaults with `change` made.
struct Case {
    std::string name;
    Args arguments;
    Env environment;
    // Gets a record with its defaults and sets only what the row should change; an empty function
    // says that the input has no effect.
    std::function<void(LaunchConfig&)> change;
};

// UI testing brings the instant speed with it even when no VOXWELL_SPEED is given, so rows under
// `ui` start from both changes.
void underUITesting(LaunchConfig& c) {
    c.uiTesting = true;
    c.speed = FakeSpeed::instant;
}

TEST(LaunchConfig, ReadsEachKeyUnderItsGate) {
    // Two ways of reading stand side by side in these rows. Some values are trimmed first, as " ON
    // " for VOXWELL_MCP, and others are taken raw, so " fake" for VOXWELL_ENGINE or " library" for
    // VOXWELL_SEED counts as nothing. A value that is not understood leaves the default in place
    // and is no error.
    const Case cases[] = {
        {"nothing", {}, {}, [](LaunchConfig&) {}},
        {"program path only", {"/app"}, {}, [](LaunchConfig&) {}},
        {"ui testing alone", ui, {}, underUITesting},
        {"fake engine argument", {"-x", "-useFakeEngine", "y"}, {}, [](LaunchConfig& c) { c.useFakeEngine = true; }},
        {"argument compared whole", {"-useFakeEngine=1", " -uiTesting"}, {}, [](LaunchConfig&) {}},
        {"engine variable", {}, {{"VOXWELL_ENGINE", "fake"}, {"VOXWELL_MCP", "on"}},
         [](LaunchConfig& c) { c.useFakeEngine = c.mcpOn = true; }},
        {"engine variable is raw", {}, {{"VOXWELL_ENGINE", " fake"}, {"VOXWELL_MCP", "on"}}, [](LaunchConfig&) {}},
        {"engine variable is case-sensitive", {}, {{"VOXWELL_ENGINE", "Fake"}}, [](LaunchConfig&) {}},
        // The test gate: without a test mode none of its keys counts.
        {"test key without a test mode", {"/app"},
         {{"VOXWELL_MCP", "on"}, {"VOXWELL_MCP_AUTO_ALLOW", "on"}, {"VOXWELL_MCP_TEST_PORT", "8080"},
          {"VOXWELL_CHANNEL", "beta"}, {"VOXWELL_SUMMARIZER", "ready"}},
         [](LaunchConfig&) {}},
        {"mcp switches trimmed and lower-cased", fake,
         {{"VOXWELL_MCP", " ON "}, {"VOXWELL_MCP_AUTO_ALLOW", "\u00a0On\u3000"}, {"VOXWELL_MCP_TEST_PORT", "+8080"}},
         [](LaunchConfig& c) {
             // Trimming also removes the no-break space and the ideographic space around "On". It
             // does not remove a line break, as the next row shows.
             c.useFakeEngine = c.mcpOn = c.mcpAutoAllow = true;
             c.mcpTestPort = 8080;
         }},
        {"a line break is no space", fake, {{"VOXWELL_MCP", "on\n"}}, [](LaunchConfig& c) { c.useFakeEngine = true; }},
        // The UI-test gate: the fake engine alone opens only the test gate.
        {"ui key under the fake engine alone", fake,
         {{"VOXWELL_COMPLETING_HOLD", "5"}, {"VOXWELL_SHARING", "owner"}, {"VOXWELL_SHARING_FETCH_FAILS", "1"}},
         [](LaunchConfig& c) { c.useFakeEngine = true; }},
        {"ui keys under ui testing", ui,
         {{"VOXWELL_COMPLETING_HOLD", "30"}, {"VOXWELL_TOAST_HOLD", " 1 "}, {"VOXWELL_SHARING", "recipientBoth"},
          {"VOXWELL_SHARE_INVITE", "ownShare"}, {"VOXWELL_SHARING_WITHDRAW", "600"},
          {"VOXWELL_SHARING_FETCH_FAILS", " 1 "}, {"VOXWELL_SHARING_WITHDRAW_WHEN", "chat"},
          {"VOXWELL_SHARING_WITHDRAW_ONE", "1"}, {"VOXWELL_SHARING_LOWER_ONE", "true"}},
         [](LaunchConfig& c) {
             // 30 and 600 are the largest values taken; 31 and 601 in the next row leave the
             // defaults. VOXWELL_SHARING_LOWER_ONE is given as "true", which is not the "1" that
             // the other switches use, so nothing is set for it here.
             underUITesting(c);
             c.completingHold = 30;
             c.toastHold = 1;
             c.sharing = FakeSharingScenario::recipientBoth;
             c.shareInvite = FakeShareInvite::ownShare;
             c.sharingWithdraw = 600;
             c.sharingFetchFails = true;
             c.sharingWithdrawWhen = FakeSharingWithdrawWhen::chat;
             c.sharingWithdrawOne = true;
         }},
        {"ui integers out of range", ui,
         {{"VOXWELL_COMPLETING_HOLD", "31"}, {"VOXWELL_TOAST_HOLD", "0"}, {"VOXWELL_SHARING_WITHDRAW", "601"}},
         underUITesting},
        {"always keys without a test mode", {},
         {{"VOXWELL_SEED", "library"}, {"VOXWELL_SCRIPT", "longTalk"}, {"VOXWELL_SPEED", "frozen"},
          {"VOXWELL_MODELS", "missing"}, {"VOXWELL_ROUTE", "settings:claude"}, {"VOXWELL_MIC", "denied"},
          {"VOXWELL_NOW", "2026-03-01T12:00:00+01:00"}},
         [](LaunchConfig& c) {
             // All of these count with no arguments at all, so they stand behind neither gate.
             c.seed = SeedName::library;
             c.script = FakeScriptName::longTalk;
             c.speed = FakeSpeed::frozen;
             c.models = FakeModelState::missing;
             // The text before the colon picks the kind of route and the text after it the page.
             c.route = LaunchRoute(LaunchRoute::SettingsPageCase{SettingsPage::claude});
             c.mic = MicPermission::denied;
             // The offset is taken off: 12:00 at +01:00 is 11:00 UTC.
             c.now = platform::Instant{1772362800};  // date -u -d 2026-03-01T11:00:00Z +%s
         }},
        {"always keys are raw", {},
         {{"VOXWELL_SEED", " library"}, {"VOXWELL_SPEED", "Frozen"}, {"VOXWELL_MIC", "denied "},
          {"VOXWELL_NOW", "2026-03-01T12:00:00.5Z"}, {"VOXWELL_ROUTE", " library"}},
         [](LaunchConfig&) {}},
        {"first-run seed without models", {}, {{"VOXWELL_SEED", "firstRun"}},
         [](LaunchConfig& c) {
             // With this seed the models count as missing unless a valid model state says
             // otherwise. In the next row "installed" does so, and the models stay at their
             // default.
             c.seed = SeedName::firstRun;
             c.models = FakeModelState::missing;
         }},
        {"first-run seed with installed models", {}, {{"VOXWELL_SEED", "firstRun"}, {"VOXWELL_MODELS", "installed"}},
         [](LaunchConfig& c) { c.seed = SeedName::firstRun; }},
        {"first-run seed with a misspelt model state", {}, {{"VOXWELL_SEED", "firstRun"}, {"VOXWELL_MODELS", "Missing"}},
         [](LaunchConfig& c) {
             // "Missing" with a capital is not a valid state and is treated as if it had not been
             // given, so the seed's own choice applies. With the seed "empty" in the next row the
             // same text changes nothing.
             c.seed = SeedName::firstRun;
             c.models = FakeModelState::missing;
         }},
        {"misspelt model state, other seed", {}, {{"VOXWELL_SEED", "empty"}, {"VOXWELL_MODELS", "Missing"}},
         [](LaunchConfig& c) { c.seed = SeedName::empty; }},
        {"summarizer implies llm", fake, {{"VOXWELL_SUMMARIZER", " unsupported "}},
         [](LaunchConfig& c) {
             // Without VOXWELL_LLM the summarizer decides the model's behaviour: unsupported gives
             // ineligible, and ready gives available.
             c.useFakeEngine = true;
             c.summarizer = FakeSummarizer::unsupported;
             c.llm = FakeLanguageBehaviour::ineligible;
         }},
        {"llm given", fake, {{"VOXWELL_SUMMARIZER", "unsupported"}, {"VOXWELL_LLM", "slow"}},
         [](LaunchConfig& c) {
             // A valid VOXWELL_LLM wins over what the summarizer implies, so this is slow and not
             // ineligible.
             c.useFakeEngine = true;
             c.summarizer = FakeSummarizer::unsupported;
             c.llm = FakeLanguageBehaviour::slow;
         }},
        {"invalid llm falls back", fake, {{"VOXWELL_SUMMARIZER", "ready"}, {"VOXWELL_LLM", "Slow"}},
         [](LaunchConfig& c) {
             // "Slow" fails on its capital and does not count as given, so the value implied by
             // ready is used.
             c.useFakeEngine = true;
             c.summarizer = FakeSummarizer::ready;
             c.llm = FakeLanguageBehaviour::available;
         }},
        {"llm without summarizer", fake, {{"VOXWELL_LLM", "nonsense"}}, [](LaunchConfig& c) { c.useFakeEngine = true; }},
        {"test keys", fake,
         {{"VOXWELL_CHANNEL", " Beta\u00a0"}, {"VOXWELL_SYNC", " fake:fresh "}, {"VOXWELL_UPDATE_AVAILABLE", " 2.1 "},
          {"VOXWELL_SOURCE", "macAudio "}, {"VOXWELL_MAC_AUDIO", "lost"}, {"VOXWELL_NETWORK", " offline"},
          {"VOXWELL_SYNC_AUDIO", "INTRO"}, {"VOXWELL_SHORTCUTS", "Sim"}, {"VOXWELL_SUMMARIES", "off"},
          {"VOXWELL_LLM_CONTEXT", "65536"}, {"VOXWELL_LOCAL_SERVERS", "ollama:a"},
          {"VOXWELL_SERVER_APPS", "mlx,ollama"}},
         [](LaunchConfig& c) {
             // Case matters for some of these keys and not for others: "INTRO" and "Sim" are
             // taken, but "Lost" for VOXWELL_MAC_AUDIO is refused in the next row. There "fresh"
             // is refused too, because the sync scenario needs its "fake:" prefix.
             c.useFakeEngine = true;
             c.channel = "beta";
             c.sync = FakeSyncScenario::fresh;
             c.updateAvailable = "2.1";
             c.source = CaptureSources::macAudio;
             c.macAudio = FakeMacAudio::lost;
             c.network = FakeNetwork::offline;
             c.syncAudioIntro = true;
             c.shortcutSimulation = true;
             c.summariesOff = true;
             c.llmContext = 65536;
             // "ollama:a" is one server with one model named "a". The text gives no status for the
             // model, and it becomes ready.
             c.localServers = std::vector<FakeLocalServer>{{ServerKind::ollama, {{"a", RowStatus::ready}}}};
             c.serverApps = std::set<ServerKind>{ServerKind::ollama, ServerKind::mlx};
         }},
        {"test keys invalid", fake,
         {{"VOXWELL_CHANNEL", " \t "}, {"VOXWELL_SYNC", "fresh"}, {"VOXWELL_LLM_CONTEXT", "1023"},
          {"VOXWELL_SYNC_AUDIO", "of"}, {"VOXWELL_MAC_AUDIO", "Lost"}, {"VOXWELL_SOURCE", "Both"}},
         [](LaunchConfig& c) { c.useFakeEngine = true; }},
        {"sync audio off", fake, {{"VOXWELL_SYNC_AUDIO", " Off"}, {"VOXWELL_LLM_CONTEXT", "1024"}},
         [](LaunchConfig& c) {
             // 1024 is the smallest context taken; 1023 in the row above leaves it unset.
             c.useFakeEngine = c.syncAudioOff = true;
             c.llmContext = 1024;
         }},
        {"always-on switch counts only under ui testing", fake, {{"VOXWELL_ALWAYS_ON", "on,consent,buffer:9"}},
         [](LaunchConfig& c) {
             // The list is read item by item. Only "on" needs UI testing, so under the fake engine
             // consent and the buffer of 9 are taken while alwaysOnOn keeps its default.
             c.useFakeEngine = c.alwaysOnConsent = true;
             c.alwaysOnBuffer = 9;
         }},
        {"always-on under ui testing", ui, {{"VOXWELL_ALWAYS_ON", "on"}},
         [](LaunchConfig& c) {
             underUITesting(c);
             c.alwaysOnOn = true;
         }},
        {"keys named but never read", {"/app", "-uiTesting", "-callDetectionLive", "-alwaysOnDebug", "-alwaysOnSessionMode"},
         {{"VOXWELL_ALWAYS_ON_FACT", "hot"}, {"VOXWELL_CALL_PROMPT", "com.example:1"}},
         underUITesting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so one row's changes cannot reach the next.
        LaunchConfig expected;
        c.change(expected);
        // A failure does not tell which field differs; the trace gives the row's name, and its
        // `change` has to be compared by hand.
        EXPECT_TRUE(LaunchConfig::parse(c.arguments, c.environment) == expected);
    }
}

TEST(LaunchConfig, TestPortIsAnUnsignedSixteenBitIntegerText) {
    struct Port {
        std::string text;
        std::optional<std::uint16_t> port;
    };
    // A leading plus is allowed, but spaces are not trimmed here as they are for the switches. 0
    // is refused although it fits in sixteen bits, 65536 is the first number too large, and the
    // twenty-digit text must be refused and not wrapped around.
    const Port ports[] = {{"8080", 8080}, {"+8080", 8080},       {"65535", 65535},      {"1", 1},
                          {"0", {}},      {"-0", {}},            {"65536", {}},         {"-1", {}},
                          {" 8080", {}},  {"8080 ", {}},         {"99999999999999999999", {}}, {"", {}}};
    for (const Port& p : ports) {
        SCOPED_TRACE(p.text);
        // The port stands behind the test gate; without `fake` every row would give no port.
        EXPECT_EQ(LaunchConfig::parse(fake, {{"VOXWELL_MCP_TEST_PORT", p.text}}).mcpTestPort, p.port);
    }
}

TEST(LaunchConfig, ClockFollowsNow) {
    const LaunchConfig fixed = LaunchConfig::parse({}, {{"VOXWELL_NOW", "2026-01-02T03:04:05Z"}});
    ASSERT_TRUE(fixed.now.has_value());
    // With VOXWELL_NOW set, the clock returns that instant and not the real time.
    EXPECT_EQ(fixed.clock().now(), *fixed.now);
    EXPECT_EQ(fixed.clock().now(), platform::Instant{1767323045});  // date -u -d 2026-01-02T03:04:05Z +%s

    // In order: no time, no zone, a day that does not exist, a fraction of a second, a leading
    // space, and an offset without its colon. Each is dropped whole, with nothing filled in or
    // rounded.
    for (const std::string bad : {"2026-01-02", "2026-01-02T03:04:05", "2026-02-30T00:00:00Z", "2026-01-02T03:04:05.25Z",
                                  " 2026-01-02T03:04:05Z", "2026-01-02T03:04:05+0100"}) {
        SCOPED_TRACE(bad);
        const LaunchConfig config = LaunchConfig::parse({}, {{"VOXWELL_NOW", bad}});
        EXPECT_FALSE(config.now.has_value());
        // Taken before the clock is asked, so a clock that follows real time can only give the
        // same or a later instant.
        const platform::Instant before = platform::Instant::now();
        EXPECT_GE(config.clock().now().secondsSince1970, before.secondsSince1970);
    }
}

TEST(LaunchConfig, EqualityComparesServerAppsAsSetsAndTextsCanonically) {
    const Env first{{"VOXWELL_SERVER_APPS", "ollama,mlx"}, {"VOXWELL_CHANNEL", "caf\u00e9"}};
    // The apps differ from the first in order, spacing and a repeat, all of which vanish in a set.
    // The channel writes its last letter as "e" followed by a combining accent, U+0301, where the
    // first has the single character U+00E9. The bytes differ, so comparing them directly would
    // call the two records unequal.
    const Env second{{"VOXWELL_SERVER_APPS", "mlx, ollama,mlx"}, {"VOXWELL_CHANNEL", "cafe\u0301"}};
    EXPECT_TRUE(LaunchConfig::parse(fake, first) == LaunchConfig::parse(fake, first));
    EXPECT_TRUE(LaunchConfig::parse(fake, first) == LaunchConfig::parse(fake, second));
    EXPECT_FALSE(LaunchConfig::parse(fake, first) == LaunchConfig::parse(fake, {}));
    LaunchConfig changed = LaunchConfig::parse(fake, first);
    // Sets one field that neither text touches, to show that equality looks at it too.
    changed.fakeCall = FakeCall{"com.example", 1, 2, true};
    EXPECT_FALSE(changed == LaunchConfig::parse(fake, first));
}

TEST(LaunchConfig, ConstantsNameTheKeysAndBounds) {
    EXPECT_EQ(LaunchConfig::useFakeEngineArgument, "-useFakeEngine");
    EXPECT_EQ(LaunchConfig::mcpTestPortKey, "VOXWELL_MCP_TEST_PORT");
    EXPECT_EQ(LaunchConfig::callDetectionLiveArgument, "-callDetectionLive");
    // The count is fixed here, so adding or removing a fact means changing this number as well.
    EXPECT_EQ(LaunchConfig::alwaysOnFacts().size(), 8u);
    EXPECT_TRUE(LaunchConfig::alwaysOnFacts().contains("noBuiltInMic"));
    EXPECT_TRUE(LaunchConfig::llmContextRange.contains(1024));
    // The two ranges differ at zero: a fake call may begin after 0 but may not end at 0.
    EXPECT_FALSE(LaunchConfig::fakeCallEndsRange.contains(0));
    EXPECT_TRUE(LaunchConfig::fakeCallAfterRange.contains(0));
}

}  // namespace
}  // namespace voxwell::core
