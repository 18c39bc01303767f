/*
 * Verifies that the scenario enums and their raw texts map onto each other exactly. The first test
 * samples single texts, including near misses in case and spelling. The second runs each list
 * through one shared template that goes from value to text and back, then fixes the position of
 * some cases. The last two cover a mapping between enums and a reader limited to two cases.
 */
#include "VoxwellCore/config/ScenarioNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace voxwell::core {
namespace {

// Matching is exact and nothing is trimmed or lowered: " about" and "iCloud" are refused although
// "about" and "icloud" are cases.
TEST(ScenarioNames, RawTextsReadBackExactlyAndNothingElse) {
    EXPECT_EQ(parseSeedName("firstRun"), SeedName::firstRun);
    EXPECT_EQ(parseSeedName("FirstRun"), std::nullopt);
    EXPECT_EQ(parseSeedName("first-run"), std::nullopt);
    EXPECT_EQ(parseSettingsPage("claude"), SettingsPage::claude);
    EXPECT_EQ(parseSettingsPage("icloud"), SettingsPage::icloud);
    EXPECT_EQ(parseSettingsPage("iCloud"), std::nullopt);
    EXPECT_EQ(parseSettingsPage(" about"), std::nullopt);
    EXPECT_EQ(parseFakeModelState("installed"), FakeModelState::installed);
    EXPECT_EQ(parseFakeModelState("missing"), FakeModelState::missing);
    EXPECT_EQ(parseFakeModelState(""), std::nullopt);
    EXPECT_EQ(parseFakeSummarizer("unsupported"), FakeSummarizer::unsupported);
    EXPECT_EQ(parseFakeNetwork("lowData"), FakeNetwork::lowData);
    EXPECT_EQ(rawValue(FakeNetwork::offline), "offline");
    EXPECT_EQ(rawValue(FakeSyncScenario::modelsAcrossDevices), "modelsAcrossDevices");
}

// Every listed case's text is distinct and reads back as that case: a case and its text cannot
// drift apart, and the lists hold the counts the settings rely on.
template <class E, std::size_t N>
void expectRoundTrip(const std::array<E, N>& cases, std::size_t expectedCount, std::optional<E> (*parse)(std::string_view)) {
    // N comes from the array's type, so adding a case to a list fails here until the count in the
    // call below is raised with it.
    EXPECT_EQ(N, expectedCount);
    std::set<std::string_view> texts;
    for (const E value : cases) {
        SCOPED_TRACE(std::string(rawValue(value)));
        EXPECT_FALSE(rawValue(value).empty());
        // The second member of the result is false when the text was already in the set, so two
        // cases sharing a text fail. The set holds views, so the texts must outlive the loop.
        EXPECT_TRUE(texts.insert(rawValue(value)).second);
        EXPECT_EQ(parse(rawValue(value)), value);
        // The enum's hash must equal the hash of its text, not that of its underlying number.
        EXPECT_EQ(std::hash<E>{}(value), std::hash<std::string_view>{}(rawValue(value)));
    }
}

TEST(ScenarioNames, ListsHoldEveryCaseInOrder) {
    expectRoundTrip(allSeedNameCases, 13, parseSeedName);
    expectRoundTrip(allFakeScriptNameCases, 8, parseFakeScriptName);
    expectRoundTrip(allFakeSyncScenarioCases, 11, parseFakeSyncScenario);
    expectRoundTrip(allFakeSummarizerCases, 2, parseFakeSummarizer);
    expectRoundTrip(allFakeSharingScenarioCases, 6, parseFakeSharingScenario);
    expectRoundTrip(allFakeShareInviteCases, 3, parseFakeShareInvite);
    expectRoundTrip(allFakeSharingWithdrawWhenCases, 4, parseFakeSharingWithdrawWhen);
    expectRoundTrip(allFakeSpeedCases, 3, parseFakeSpeed);
    expectRoundTrip(allFakeMacAudioCases, 5, parseFakeMacAudio);
    expectRoundTrip(allFakeModelStateCases, 2, parseFakeModelState);
    expectRoundTrip(allFakeLanguageBehaviourCases, 10, parseFakeLanguageBehaviour);
    expectRoundTrip(allSettingsPageCases, 13, parseSettingsPage);
    // A round trip passes in whatever order the cases stand, so these lines fix positions at the
    // front, the back and index 3.
    EXPECT_EQ(allSeedNameCases.front(), SeedName::firstRun);
    EXPECT_EQ(allSeedNameCases.back(), SeedName::modelsSyncOff);
    EXPECT_EQ(allSettingsPageCases.back(), SettingsPage::summaryInstructions);
    EXPECT_EQ(allFakeLanguageBehaviourCases[3], FakeLanguageBehaviour::notReady);
}

TEST(ScenarioNames, SummarizerImpliesLanguageBehaviour) {
    EXPECT_EQ(languageBehaviour(FakeSummarizer::ready), FakeLanguageBehaviour::available);
    EXPECT_EQ(languageBehaviour(FakeSummarizer::unsupported), FakeLanguageBehaviour::ineligible);
}

TEST(ScenarioNames, TwoCaseReadingTakesTheFirstEqualText) {
    // FakeSpeed lists three cases, but the reader considers just the two it is given. The match
    // here is the second argument, so the first must be passed over without ending the search.
    EXPECT_EQ(twoCaseEnumFromRawValue("demo", FakeSpeed::instant, FakeSpeed::demo), FakeSpeed::demo);
    EXPECT_EQ(twoCaseEnumFromRawValue("frozen", FakeSpeed::instant, FakeSpeed::demo), std::nullopt);
}

}  // namespace
}  // namespace voxwell::core
