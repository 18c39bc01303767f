// The names the test launch settings give their seeded libraries, engine scripts, simulated
// conditions and settings pages: plain enumerations whose raw text is the case name, all made from
// the one table below so that a case, its text and its place in the list cannot drift apart.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// Each row: the enumeration, its cases in order, and whether it offers the list of all its cases.
#define VOXWELL_SCENARIO_ENUMS(ENUM)                                                                          \
    ENUM(SeedName, VOXWELL_SEED_NAME_CASES, VOXWELL_LISTED)                                                   \
    ENUM(FakeScriptName, VOXWELL_FAKE_SCRIPT_NAME_CASES, VOXWELL_LISTED)                                      \
    ENUM(FakeSyncScenario, VOXWELL_FAKE_SYNC_SCENARIO_CASES, VOXWELL_LISTED)                                  \
    ENUM(FakeSummarizer, VOXWELL_FAKE_SUMMARIZER_CASES, VOXWELL_LISTED)                                       \
    ENUM(FakeSharingScenario, VOXWELL_FAKE_SHARING_SCENARIO_CASES, VOXWELL_LISTED)                            \
    ENUM(FakeShareInvite, VOXWELL_FAKE_SHARE_INVITE_CASES, VOXWELL_LISTED)                                    \
    ENUM(FakeSharingWithdrawWhen, VOXWELL_FAKE_SHARING_WITHDRAW_WHEN_CASES, VOXWELL_LISTED)                   \
    ENUM(FakeNetwork, VOXWELL_FAKE_NETWORK_CASES, VOXWELL_UNLISTED)                                           \
    ENUM(FakeSpeed, VOXWELL_FAKE_SPEED_CASES, VOXWELL_LISTED)                                                 \
    ENUM(FakeMacAudio, VOXWELL_FAKE_MAC_AUDIO_CASES, VOXWELL_LISTED)                                          \
    ENUM(FakeModelState, VOXWELL_FAKE_MODEL_STATE_CASES, VOXWELL_LISTED)                                      \
    ENUM(FakeLanguageBehaviour, VOXWELL_FAKE_LANGUAGE_BEHAVIOUR_CASES, VOXWELL_LISTED)                        \
    ENUM(SettingsPage, VOXWELL_SETTINGS_PAGE_CASES, VOXWELL_LISTED)

// Position gives the value: firstRun is 0, empty is 1, and so on to modelsSyncOff at 12. A new
// case needs only its X entry here; its text and its place in the list follow from it. Renaming a
// case changes the text that is accepted for it.
#define VOXWELL_SEED_NAME_CASES(X)                                                                            \
    X(firstRun) X(empty) X(library) X(twoSpeakersUnnamed) X(askPellin) X(processingHeld) X(failedProcessing)  \
    X(shortPellin) X(pellinFromIPhone) X(voiceGroups) X(voiceGroupsCalls) X(summaries) X(modelsSyncOff)
#define VOXWELL_FAKE_SCRIPT_NAME_CASES(X)                                                                     \
    X(newVoices) X(knownVoices) X(askPellin) X(noSpeech) X(failSeparation) X(holdAtSeparating) X(longTalk)    \
    X(callVoices)
// LaunchConfig::parseSyncScenario reads these names after "fake:", as in "fake:massDelete".
#define VOXWELL_FAKE_SYNC_SCENARIO_CASES(X)                                                                   \
    X(fresh) X(remoteLibrary) X(remoteLibraryWithAudio) X(signedOut) X(accountSwitched) X(zoneRemoved)        \
    X(duplicatePellin) X(massDelete) X(summaryWaitingForMac) X(summaryFromMac) X(modelsAcrossDevices)
// With exactly two cases, this enumeration is parsed through twoCaseEnumFromRawValue; a third
// would move it to the general loop with no other edit.
#define VOXWELL_FAKE_SUMMARIZER_CASES(X) X(ready) X(unsupported)
#define VOXWELL_FAKE_SHARING_SCENARIO_CASES(X)                                                                \
    X(owner) X(ownerSyncOff) X(ownerQuota) X(recipient) X(recipientBoth) X(recipientInvited)
#define VOXWELL_FAKE_SHARE_INVITE_CASES(X) X(pending) X(ownShare) X(ended)
#define VOXWELL_FAKE_SHARING_WITHDRAW_WHEN_CASES(X) X(open) X(playing) X(chat) X(listed)
// The one enumeration the table marks as unlisted: it parses and prints like the others but has no
// public array of its cases.
#define VOXWELL_FAKE_NETWORK_CASES(X) X(wifi) X(cellular) X(lowData) X(offline)
#define VOXWELL_FAKE_SPEED_CASES(X) X(instant) X(demo) X(frozen)
#define VOXWELL_FAKE_MAC_AUDIO_CASES(X) X(granted) X(silent) X(muted) X(lost) X(unavailable)
#define VOXWELL_FAKE_MODEL_STATE_CASES(X) X(installed) X(missing)
#define VOXWELL_FAKE_LANGUAGE_BEHAVIOUR_CASES(X)                                                              \
    X(available) X(ineligible) X(notEnabled) X(notReady) X(refuse) X(loop) X(slow) X(lingering) X(fail) X(hold)
// LaunchRoute::parse takes these names as the second piece of a settings route. Letter case
// counts, so "settings:about" opens a page and "settings:About" names no route.
#define VOXWELL_SETTINGS_PAGE_CASES(X)                                                                        \
    X(icloud) X(alwaysOn) X(troubleshooting) X(general) X(recording) X(shortcuts) X(claude) X(updates)        \
    X(about) X(summaries) X(sharing) X(models) X(summaryInstructions)

namespace voxwell::core {

/// The one reading of a two-case enumeration from its text: the first case, the second, or none.
template <class E>
std::optional<E> twoCaseEnumFromRawValue(std::string_view text, E first, E second) {
    // No rawValue is declared yet at this point. The call depends on E, so it is looked up when
    // the template is used, through the namespace of the enumeration; rawValue must therefore live
    // in the same namespace as its enumeration.
    if (text == rawValue(first)) return first;
    if (text == rawValue(second)) return second;
    return std::nullopt;
}

namespace scenario_detail {

/// The case whose raw text equals `text` exactly; the first match wins.
template <class E, std::size_t N>
std::optional<E> fromRawValue(std::string_view text, const std::array<E, N>& cases) {
    // The array size is known at compile time, so only one branch is compiled for each
    // enumeration.
    if constexpr (N == 2) {
        return twoCaseEnumFromRawValue(text, cases[0], cases[1]);
    } else {
        // Enumerators of one enumeration cannot share a name, so at most one case matches and the
        // order of the scan does not change the result.
        for (const E value : cases) {
            if (rawValue(value) == text) return value;
        }
        return std::nullopt;
    }
}

// Guards against a value cast from a number outside the enumeration. For FakeSpeed, 1 gives
// "demo", while 3 equals the size and gives an empty text instead of a read past the array.
template <std::size_t N>
std::string_view textAt(const std::array<std::string_view, N>& texts, std::size_t index) {
    return index < N ? texts[index] : std::string_view{};
}

}  // namespace scenario_detail

// The comma after each name is legal at the end of both an enumerator list and a braced
// initialiser, so the same macro serves the enumeration and its array of cases.
#define VOXWELL_CASE_NAME(name) name,
#define VOXWELL_CASE_TEXT(name) std::string_view{#name},
// Expanded after the detail namespace is closed, so the public array, such as allSeedNameCases,
// lands in voxwell::core.
#define VOXWELL_LISTED(Type) \
    inline constexpr auto all##Type##Cases = scenario_detail::cases##Type;
// Expands to nothing, but the row still gets its array in scenario_detail, which parsing needs.
#define VOXWELL_UNLISTED(Type)

// Expands the case list three times: for the enumerators, the values and the texts, so index i
// means the same case in each. The values are built inside a lambda to keep "using enum" local; at
// namespace scope, names that several enumerations share, such as askPellin or summaries, would
// clash. Comments in the body need the closed form, because the joined lines would let a line
// comment swallow the rest of the macro.
#define VOXWELL_DECLARE_SCENARIO_ENUM(Type, CASES, LIST)                                                     \
    enum class Type { CASES(VOXWELL_CASE_NAME) };                                                             \
    namespace scenario_detail {                                                                               \
    inline constexpr auto cases##Type = [] {                                                                  \
        using enum Type;                                                                                      \
        return std::to_array<Type>({CASES(VOXWELL_CASE_NAME)});                                               \
    }();                                                                                                      \
    inline constexpr auto texts##Type = std::to_array<std::string_view>({CASES(VOXWELL_CASE_TEXT)});         \
    }                                                                                                         \
    inline std::string_view rawValue(Type value) {                                                            \
        return scenario_detail::textAt(scenario_detail::texts##Type, static_cast<std::size_t>(value));        \
    }                                                                                                         \
    /** Exact and case-sensitive, untrimmed; any other text gives no value. */                                \
    inline std::optional<Type> parse##Type(std::string_view text) {                                           \
        return scenario_detail::fromRawValue(text, scenario_detail::cases##Type);                             \
    }                                                                                                         \
    LIST(Type)

// Declares all the enumerations with their rawValue and parse functions. It must follow the helper
// templates and macros above and precede the first use of an enumeration below.
VOXWELL_SCENARIO_ENUMS(VOXWELL_DECLARE_SCENARIO_ENUM)

/// The language-model behaviour a simulated summariser implies.
inline FakeLanguageBehaviour languageBehaviour(FakeSummarizer summarizer) {
    // Anything but ready maps to ineligible, so a new summariser case would get that behaviour
    // unless it is handled here.
    return summarizer == FakeSummarizer::ready ? FakeLanguageBehaviour::available : FakeLanguageBehaviour::ineligible;
}

}  // namespace voxwell::core

// Hashing feeds the raw text to the hasher, so a value hashes as its name does.
#define VOXWELL_HASH_SCENARIO_ENUM(Type, CASES, LIST)                                                        \
    template <>                                                                                               \
    struct std::hash<voxwell::core::Type> {                                                                   \
        std::size_t operator()(voxwell::core::Type value) const noexcept {                                    \
            return std::hash<std::string_view>{}(voxwell::core::rawValue(value));                             \
        }                                                                                                     \
    };
// The table is expanded a second time out here because a std::hash specialisation cannot be
// declared inside voxwell::core. It has to be seen before code first hashes one of these
// enumerations, or the general enumeration hash would already be in use. Case lists and list marks
// are ignored in this pass.
VOXWELL_SCENARIO_ENUMS(VOXWELL_HASH_SCENARIO_ENUM)

#undef VOXWELL_HASH_SCENARIO_ENUM
#undef VOXWELL_DECLARE_SCENARIO_ENUM
#undef VOXWELL_LISTED
#undef VOXWELL_UNLISTED
#undef VOXWELL_CASE_TEXT
#undef VOXWELL_CASE_NAME
