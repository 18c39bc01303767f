/*
 * Turns launch arguments and environment variables into one settings value by walking a table of
 * key rules. The two arguments are settled first, because they decide which gates are open and
 * some readers look at them. Each open rule then calls its reader, in the order of the key list,
 * with the variable's text or with nothing, and the reader stores a usable value or a default. A
 * closed rule leaves the struct's initial value in place. Order matters where one reader uses
 * another's result, as the model state does with the seed.
 */
#include "VoxwellCore/config/LaunchConfig.h"

#include <algorithm>

#include "VoxwellCore/config/LaunchText.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/DateFormat.h"
#include "platform/ProcessInfo.h"

namespace voxwell::core {

namespace {

using Value = std::optional<std::string_view>;

// Both bounds are allowed. A number outside them gives none and is not clamped: with 1 to 30, "30"
// is kept and "31" counts as no value.
std::optional<std::int64_t> integerWithin(std::string_view text, std::int64_t lower, std::int64_t upper) {
    const auto value = LaunchText::integer(text);
    if (!value || *value < lower || *value > upper) return std::nullopt;
    return value;
}

// Only the value is lowered, so `word` has to be written in lower case. An absent variable is
// false.
bool lowerIs(Value value, std::string_view word) { return value && LaunchText::loweredTrimmed(*value) == word; }
bool trimmedIs(Value value, std::string_view word) { return value && LaunchText::trimmed(*value) == word; }

// Hands the text to the parser untouched, whereas trimmedNamed trims it first; E is deduced from
// the parser.
template <class E>
std::optional<E> named(Value value, std::optional<E> (*parse)(std::string_view)) {
    return value ? parse(*value) : std::nullopt;
}
template <class E>
std::optional<E> trimmedNamed(Value value, std::optional<E> (*parse)(std::string_view)) {
    return value ? parse(LaunchText::trimmed(*value)) : std::nullopt;
}
// Zero is refused, so a hold that is set lasts at least one second.
std::optional<std::int64_t> holdSeconds(Value value, std::int64_t upper) {
    return value ? integerWithin(LaunchText::trimmed(*value), 1, upper) : std::nullopt;
}

// The language-model behaviour falls back on the one the summariser implies, whichever of the two
// variables is read first.
void deriveLanguageBehaviour(LaunchConfig& config) {
    // An explicit behaviour wins. When VOXWELL_LLM is absent or unusable, the first reader leaves
    // `llm` empty and the summariser's reader, later in the list, fills it. Both readers make this
    // call, so swapping their rows would give the same result.
    if (!config.llm && config.summarizer) config.llm = languageBehaviour(*config.summarizer);
}

// One reader per variable, each setting only its own fields (and the two couplings).
void readSeed(LaunchConfig& c, Value v) { c.seed = named(v, parseSeedName); }
void readScript(LaunchConfig& c, Value v) { c.script = named(v, parseFakeScriptName).value_or(FakeScriptName::newVoices); }
void readSpeed(LaunchConfig& c, Value v) {
    // `uiTesting` is already final here, since parse sets it before the first reader runs.
    c.speed = named(v, parseFakeSpeed).value_or(c.uiTesting ? FakeSpeed::instant : FakeSpeed::demo);
}
void readModels(LaunchConfig& c, Value v) {
    // Relies on the seed's row standing before this one in the key list. A first-run seed with no
    // usable VOXWELL_MODELS gives `missing`; a state named there wins over the seed. Were the rows
    // swapped, the seed would still be empty and the fallback would be `installed`.
    const FakeModelState fallback = c.seed == SeedName::firstRun ? FakeModelState::missing : FakeModelState::installed;
    c.models = named(v, parseFakeModelState).value_or(fallback);
}
void readNow(LaunchConfig& c, Value v) {
    c.now = v ? platform::DateFormat::parseInternetDateTime(*v, platform::DateFormat::Fraction::refused) : std::nullopt;
}
void readRoute(LaunchConfig& c, Value v) { c.route = v ? LaunchRoute::parse(*v) : std::nullopt; }
void readMic(LaunchConfig& c, Value v) { c.mic = named(v, parseMicPermission).value_or(MicPermission::granted); }
void readChannel(LaunchConfig& c, Value v) {
    std::string channel = v ? LaunchText::loweredTrimmed(*v) : std::string();
    // A text that is empty after trimming counts as no channel, just like an absent variable.
    c.channel = channel.empty() ? std::nullopt : std::optional(std::move(channel));
}
void readSync(LaunchConfig& c, Value v) { c.sync = LaunchConfig::parseSyncScenario(v); }
void readMCP(LaunchConfig& c, Value v) { c.mcpOn = lowerIs(v, "on"); }
void readMCPAutoAllow(LaunchConfig& c, Value v) { c.mcpAutoAllow = lowerIs(v, "on"); }
void readMCPTestPort(LaunchConfig& c, Value v) {
    // The text goes in without the trimming that the holds and the context size get.
    const auto port = v ? integerWithin(*v, 1, 65535) : std::nullopt;
    // The cast loses nothing: the range ends at 65535, the largest 16-bit value.
    c.mcpTestPort = port ? std::optional(static_cast<std::uint16_t>(*port)) : std::nullopt;
}
void readUpdateAvailable(LaunchConfig& c, Value v) { c.updateAvailable = LaunchConfig::parseVersion(v); }
void readSource(LaunchConfig& c, Value v) { c.source = trimmedNamed(v, parseCaptureSources); }
void readMacAudio(LaunchConfig& c, Value v) {
    c.macAudio = trimmedNamed(v, parseFakeMacAudio).value_or(FakeMacAudio::granted);
}
void readNetwork(LaunchConfig& c, Value v) { c.network = trimmedNamed(v, parseFakeNetwork); }
void readSyncAudio(LaunchConfig& c, Value v) {
    // One variable drives two flags, so at most one of them is true; any other text clears both.
    c.syncAudioOff = lowerIs(v, "off");
    c.syncAudioIntro = lowerIs(v, "intro");
}
void readShortcuts(LaunchConfig& c, Value v) { c.shortcutSimulation = lowerIs(v, "sim"); }
void readAlwaysOn(LaunchConfig& c, Value v) {
    const LaunchConfig::AlwaysOnSwitches switches = LaunchConfig::parseAlwaysOn(v);
    // The gate also opens for the fake engine alone, so `on` needs this further check. Without UI
    // testing, "on,consent" leaves `alwaysOnOn` false but still sets `alwaysOnConsent`.
    c.alwaysOnOn = switches.on && c.uiTesting;
    c.alwaysOnConsent = switches.consent;
    c.alwaysOnBuffer = switches.buffer;
}
void readLLM(LaunchConfig& c, Value v) {
    c.llm = trimmedNamed(v, parseFakeLanguageBehaviour);
    deriveLanguageBehaviour(c);
}
void readLLMContext(LaunchConfig& c, Value v) {
    constexpr IntegerRange range = LaunchConfig::llmContextRange;
    c.llmContext = v ? integerWithin(LaunchText::trimmed(*v), range.lower, range.upper) : std::nullopt;
}
void readSummaries(LaunchConfig& c, Value v) { c.summariesOff = lowerIs(v, "off"); }
void readSummarizer(LaunchConfig& c, Value v) {
    c.summarizer = trimmedNamed(v, parseFakeSummarizer);
    deriveLanguageBehaviour(c);
}
void readLocalServers(LaunchConfig& c, Value v) { c.localServers = LaunchConfig::parseLocalServers(v); }
void readServerApps(LaunchConfig& c, Value v) { c.serverApps = LaunchConfig::parseServerApps(v); }
void readCompletingHold(LaunchConfig& c, Value v) { c.completingHold = holdSeconds(v, 30); }
void readToastHold(LaunchConfig& c, Value v) { c.toastHold = holdSeconds(v, 30); }
void readSharing(LaunchConfig& c, Value v) { c.sharing = trimmedNamed(v, parseFakeSharingScenario); }
void readShareInvite(LaunchConfig& c, Value v) { c.shareInvite = trimmedNamed(v, parseFakeShareInvite); }
void readSharingWithdraw(LaunchConfig& c, Value v) { c.sharingWithdraw = holdSeconds(v, 600); }
void readSharingFetchFails(LaunchConfig& c, Value v) { c.sharingFetchFails = trimmedIs(v, "1"); }
void readSharingWithdrawWhen(LaunchConfig& c, Value v) {
    c.sharingWithdrawWhen = trimmedNamed(v, parseFakeSharingWithdrawWhen);
}
void readSharingWithdrawOne(LaunchConfig& c, Value v) { c.sharingWithdrawOne = trimmedIs(v, "1"); }
void readSharingLowerOne(LaunchConfig& c, Value v) { c.sharingLowerOne = trimmedIs(v, "1"); }

// `test` opens for the fake engine or UI testing, `uiTest` for UI testing alone. The names have to
// match the gate words in the key list, which the macro below pastes after Gate::.
enum class Gate { argument, never, always, test, uiTest };

struct KeyRule {
    std::string_view key;
    Gate gate;
    void (*read)(LaunchConfig&, Value);
};

// Expands the header's key list into rules in the same order, so that list sets the order of
// reading. Reader names are resolved here, which is why the readers have to be declared above.
#define VOXWELL_KEY_RULE(constant, text, gate, reader) KeyRule{LaunchConfig::constant, Gate::gate, reader},
constexpr KeyRule keyRules[] = {VOXWELL_LAUNCH_KEYS(VOXWELL_KEY_RULE)};
#undef VOXWELL_KEY_RULE

bool hasArgument(const LaunchConfig::Arguments& arguments, std::string_view argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

}  // namespace

const std::set<std::string, std::less<>>& LaunchConfig::alwaysOnFacts() {
    static const std::set<std::string, std::less<>> facts{"call",         "lowPower",  "hot",       "storage",
                                                          "noBuiltInMic", "otherCopy", "cannotMix", "micSilent"};
    return facts;
}

LaunchConfig LaunchConfig::parse(const Arguments& arguments, const Environment& environment) {
    LaunchConfig config;
    // VOXWELL_ENGINE has no row in the key list. It is read by hand because the gates depend on
    // its result; only the exact text "fake" counts.
    const auto engine = environment.find("VOXWELL_ENGINE");
    config.useFakeEngine = hasArgument(arguments, useFakeEngineArgument) ||
                           (engine != environment.end() && engine->second == "fake");
    config.uiTesting = hasArgument(arguments, uiTestingArgument);
    const bool testMode = config.useFakeEngine || config.uiTesting;
    for (const KeyRule& rule : keyRules) {
        // Rules marked `argument` or `never` match none of these cases and so stay closed.
        const bool open = rule.gate == Gate::always || (rule.gate == Gate::test && testMode) ||
                          (rule.gate == Gate::uiTest && config.uiTesting);
        if (!open || rule.read == nullptr) continue;
        const auto entry = environment.find(rule.key);
        // An absent variable still reaches its reader, which then applies defaults that depend on
        // other fields. A variable set to empty text is passed as present. The view points into
        // `environment`, so a reader has to copy any text it keeps.
        rule.read(config, entry == environment.end() ? Value() : Value(entry->second));
    }
    return config;
}

LaunchConfig LaunchConfig::current() {
    return parse(platform::ProcessInfo::arguments(), platform::ProcessInfo::environment());
}

// A VOXWELL_NOW that gave no instant leaves the app on the system clock.
AppClock LaunchConfig::clock() const { return now ? AppClock::frozen(*now) : AppClock::system(); }

// Written out by hand because the optional texts compare through sameOptionalText, not byte for
// byte. A new field has to be added here too, or two configurations that differ only in it would
// compare equal.
bool operator==(const LaunchConfig& a, const LaunchConfig& b) {
    return a.useFakeEngine == b.useFakeEngine && a.uiTesting == b.uiTesting && a.seed == b.seed &&
           a.script == b.script && a.speed == b.speed && a.models == b.models && a.now == b.now &&
           a.route == b.route && a.mic == b.mic && sameOptionalText(a.channel, b.channel) && a.sync == b.sync &&
           a.mcpOn == b.mcpOn && a.mcpAutoAllow == b.mcpAutoAllow && a.mcpTestPort == b.mcpTestPort &&
           sameOptionalText(a.updateAvailable, b.updateAvailable) && a.source == b.source &&
           a.macAudio == b.macAudio && a.network == b.network && a.syncAudioOff == b.syncAudioOff &&
           a.syncAudioIntro == b.syncAudioIntro && a.shortcutSimulation == b.shortcutSimulation &&
           a.alwaysOnOn == b.alwaysOnOn && a.alwaysOnConsent == b.alwaysOnConsent &&
           a.alwaysOnBuffer == b.alwaysOnBuffer && sameOptionalText(a.alwaysOnFact, b.alwaysOnFact) &&
           a.alwaysOnDebug == b.alwaysOnDebug && sameOptionalText(a.alwaysOnSessionMode, b.alwaysOnSessionMode) &&
           a.llm == b.llm && a.llmContext == b.llmContext && a.summariesOff == b.summariesOff &&
           a.summarizer == b.summarizer && a.localServers == b.localServers && a.serverApps == b.serverApps &&
           a.completingHold == b.completingHold && a.toastHold == b.toastHold && a.sharing == b.sharing &&
           a.shareInvite == b.shareInvite && a.sharingWithdraw == b.sharingWithdraw &&
           a.sharingFetchFails == b.sharingFetchFails && a.sharingWithdrawWhen == b.sharingWithdrawWhen &&
           a.sharingWithdrawOne == b.sharingWithdrawOne && a.sharingLowerOne == b.sharingLowerOne &&
           a.fakeCall == b.fakeCall && a.callDetectionLive == b.callDetectionLive;
}

}  // namespace voxwell::core
