// The desktop app's launch settings for tests, demonstrations and UI automation: one value read
// from the launch arguments and the VOXWELL_ environment variables, never failing (an unusable
// value leaves its field's default). Plain value and pure readers: any thread; `current()` reads the
// running process's own arguments and environment at each call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/audio/AppClock.h"
#include "VoxwellCore/audio/CaptureSources.h"
#include "VoxwellCore/config/FakeCall.h"
#include "VoxwellCore/config/FakeLocalServer.h"
#include "VoxwellCore/config/LaunchRoute.h"
#include "VoxwellCore/config/ScenarioNames.h"
#include "VoxwellCore/contracts/MicPermission.h"
#include "VoxwellCore/contracts/RowStatus.h"
#include "VoxwellCore/contracts/ServerKind.h"
#include "platform/Instant.h"

// Every launch argument and variable the settings name, in the order of their constants: the
// constant, its text, the gate under which `parse` reads it (`argument` and `never` are not read
// from the environment) and the reader of its value.
#define VOXWELL_LAUNCH_KEYS(KEY)                                                                  \
    KEY(useFakeEngineArgument, "-useFakeEngine", argument, nullptr)                               \
    KEY(uiTestingArgument, "-uiTesting", argument, nullptr)                                       \
    KEY(seedKey, "VOXWELL_SEED", always, readSeed)                                                \
    KEY(scriptKey, "VOXWELL_SCRIPT", always, readScript)                                          \
    KEY(speedKey, "VOXWELL_SPEED", always, readSpeed)                                             \
    KEY(modelsKey, "VOXWELL_MODELS", always, readModels)                                          \
    KEY(nowKey, "VOXWELL_NOW", always, readNow)                                                   \
    KEY(routeKey, "VOXWELL_ROUTE", always, readRoute)                                             \
    KEY(micKey, "VOXWELL_MIC", always, readMic)                                                   \
    KEY(channelKey, "VOXWELL_CHANNEL", test, readChannel)                                         \
    KEY(syncKey, "VOXWELL_SYNC", test, readSync)                                                  \
    KEY(mcpKey, "VOXWELL_MCP", test, readMCP)                                                     \
    KEY(mcpAutoAllowKey, "VOXWELL_MCP_AUTO_ALLOW", test, readMCPAutoAllow)                        \
    KEY(mcpTestPortKey, "VOXWELL_MCP_TEST_PORT", test, readMCPTestPort)                           \
    KEY(updateAvailableKey, "VOXWELL_UPDATE_AVAILABLE", test, readUpdateAvailable)                \
    KEY(sourceKey, "VOXWELL_SOURCE", test, readSource)                                            \
    KEY(macAudioKey, "VOXWELL_MAC_AUDIO", test, readMacAudio)                                     \
    KEY(networkKey, "VOXWELL_NETWORK", test, readNetwork)                                         \
    KEY(syncAudioKey, "VOXWELL_SYNC_AUDIO", test, readSyncAudio)                                  \
    KEY(shortcutsKey, "VOXWELL_SHORTCUTS", test, readShortcuts)                                   \
    KEY(alwaysOnKey, "VOXWELL_ALWAYS_ON", test, readAlwaysOn)                                     \
    KEY(alwaysOnFactKey, "VOXWELL_ALWAYS_ON_FACT", never, nullptr)                                \
    KEY(llmKey, "VOXWELL_LLM", test, readLLM)                                                     \
    KEY(llmContextKey, "VOXWELL_LLM_CONTEXT", test, readLLMContext)                               \
    KEY(summariesKey, "VOXWELL_SUMMARIES", test, readSummaries)                                   \
    KEY(summarizerKey, "VOXWELL_SUMMARIZER", test, readSummarizer)                                \
    KEY(localServersKey, "VOXWELL_LOCAL_SERVERS", test, readLocalServers)                         \
    KEY(serverAppsKey, "VOXWELL_SERVER_APPS", test, readServerApps)                               \
    KEY(completingHoldKey, "VOXWELL_COMPLETING_HOLD", uiTest, readCompletingHold)                 \
    KEY(toastHoldKey, "VOXWELL_TOAST_HOLD", uiTest, readToastHold)                                \
    KEY(sharingKey, "VOXWELL_SHARING", uiTest, readSharing)                                       \
    KEY(shareInviteKey, "VOXWELL_SHARE_INVITE", uiTest, readShareInvite)                          \
    KEY(sharingWithdrawKey, "VOXWELL_SHARING_WITHDRAW", uiTest, readSharingWithdraw)              \
    KEY(sharingFetchFailsKey, "VOXWELL_SHARING_FETCH_FAILS", uiTest, readSharingFetchFails)       \
    KEY(sharingWithdrawWhenKey, "VOXWELL_SHARING_WITHDRAW_WHEN", uiTest, readSharingWithdrawWhen) \
    KEY(sharingWithdrawOneKey, "VOXWELL_SHARING_WITHDRAW_ONE", uiTest, readSharingWithdrawOne)    \
    KEY(sharingLowerOneKey, "VOXWELL_SHARING_LOWER_ONE", uiTest, readSharingLowerOne)             \
    KEY(callPromptKey, "VOXWELL_CALL_PROMPT", never, nullptr)                                     \
    KEY(callDetectionLiveArgument, "-callDetectionLive", never, nullptr)

namespace voxwell::core {

/// A closed range of integers.
struct IntegerRange {
    std::int64_t lower;
    std::int64_t upper;
    constexpr bool contains(std::int64_t value) const { return lower <= value && value <= upper; }
};

struct LaunchConfig {
    using Arguments = std::vector<std::string>;
    using Environment = std::map<std::string, std::string, std::less<>>;

    /// The always-on test switches of one variable; whether `on` counts is the caller's choice.
    struct AlwaysOnSwitches {
        bool on = false;
        bool consent = false;
        std::optional<std::int64_t> buffer;
        friend bool operator==(const AlwaysOnSwitches&, const AlwaysOnSwitches&) = default;
    };

    bool useFakeEngine = false;
    bool uiTesting = false;
    std::optional<SeedName> seed;
    FakeScriptName script = FakeScriptName::newVoices;
    FakeSpeed speed = FakeSpeed::demo;  // `parse` makes it instant under UI testing
    FakeModelState models = FakeModelState::installed;  // `parse` makes it missing for the first-run seed
    std::optional<platform::Instant> now;
    std::optional<LaunchRoute> route;
    MicPermission mic = MicPermission::granted;
    std::optional<std::string> channel;
    std::optional<FakeSyncScenario> sync;
    bool mcpOn = false;
    bool mcpAutoAllow = false;
    std::optional<std::uint16_t> mcpTestPort;
    std::optional<std::string> updateAvailable;
    std::optional<CaptureSources> source;
    FakeMacAudio macAudio = FakeMacAudio::granted;
    std::optional<FakeNetwork> network;
    bool syncAudioOff = false;
    bool syncAudioIntro = false;
    bool shortcutSimulation = false;
    bool alwaysOnOn = false;
    bool alwaysOnConsent = false;
    std::optional<std::int64_t> alwaysOnBuffer;
    std::optional<std::string> alwaysOnFact;
    bool alwaysOnDebug = false;
    std::optional<std::string> alwaysOnSessionMode;
    std::optional<FakeLanguageBehaviour> llm;
    std::optional<std::int64_t> llmContext;
    bool summariesOff = false;
    std::optional<FakeSummarizer> summarizer;
    std::optional<std::vector<FakeLocalServer>> localServers;
    std::optional<std::set<ServerKind>> serverApps;
    std::optional<std::int64_t> completingHold;
    std::optional<std::int64_t> toastHold;
    std::optional<FakeSharingScenario> sharing;
    std::optional<FakeShareInvite> shareInvite;
    std::optional<std::int64_t> sharingWithdraw;
    bool sharingFetchFails = false;
    std::optional<FakeSharingWithdrawWhen> sharingWithdrawWhen;
    bool sharingWithdrawOne = false;
    bool sharingLowerOne = false;
    std::optional<FakeCall> fakeCall;
    bool callDetectionLive = false;

#define VOXWELL_KEY_CONSTANT(constant, text, gate, reader) static constexpr std::string_view constant = text;
    VOXWELL_LAUNCH_KEYS(VOXWELL_KEY_CONSTANT)
#undef VOXWELL_KEY_CONSTANT
    static constexpr IntegerRange fakeCallAfterRange{0, 600};
    static constexpr IntegerRange fakeCallEndsRange{1, 3600};
    static constexpr IntegerRange llmContextRange{1024, 65536};
    static constexpr std::string_view alwaysOnDebugArgument = "-alwaysOnDebug";
    static constexpr std::string_view alwaysOnSessionModeArgument = "-alwaysOnSessionMode";
    /// The simulated always-on conditions `alwaysOnFact` names.
    static const std::set<std::string, std::less<>>& alwaysOnFacts();
    static constexpr std::int64_t alwaysOnBufferLimit = 120;
    /// The row states a simulated server list may name, by case name; `aiOff` has none.
    static const std::map<std::string, RowStatus, std::less<>>& rowStatusNames();

    /// `arguments` includes the program's own path; `environment` maps names to values.
    static LaunchConfig parse(const Arguments& arguments, const Environment& environment);
    /// `parse` over this process's arguments and environment as they are now.
    static LaunchConfig current();
    /// Frozen at `now` when it is set, else the system clock.
    AppClock clock() const;

    // Readers of the structured values; an absent text gives an absent result.
    /// "fake:" and a scenario name, after trimming.
    static std::optional<FakeSyncScenario> parseSyncScenario(std::optional<std::string_view> text);
    /// Trimmed: ASCII digits and dots, beginning and ending with a digit.
    static std::optional<std::string> parseVersion(std::optional<std::string_view> text);
    /// Comma-separated "on", "consent" and "buffer:<1...120>" (the last valid buffer wins).
    static AlwaysOnSwitches parseAlwaysOn(std::optional<std::string_view> text);
    /// ";"-separated "<kind>:<model>[=<status>],..." entries; servers without a model are skipped.
    static std::optional<std::vector<FakeLocalServer>> parseLocalServers(std::optional<std::string_view> text);
    /// Comma-separated server kinds; unknown ones are ignored.
    static std::optional<std::set<ServerKind>> parseServerApps(std::optional<std::string_view> text);

    /// All 44 fields equal: texts canonically equivalent, dates as dates, server apps as sets.
    friend bool operator==(const LaunchConfig&, const LaunchConfig&);
};

}  // namespace voxwell::core
