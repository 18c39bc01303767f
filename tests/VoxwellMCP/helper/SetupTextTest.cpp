/*
 * Compares the text BridgeMessages::setupText gives for a setup outcome and a client name with the
 * wording written out here, one table row per outcome. Some rows share a tail or a whole text, so
 * a change of wording may have to be made in one of the shared strings.
 */
#include "VoxwellMCP/helper/BridgeMessages.h"

#include <gtest/gtest.h>

namespace voxwell::mcp {
namespace {

TEST(SetupTextTest, EveryOutcomeHasItsLine) {
    const std::string ask = "Voxwell will ask you to allow Claude Code the first time it reads.";
    // The hex escapes fix the bytes compared, whatever encoding the source is read in. Such an
    // escape runs on through any hex digit that follows, so the next character must not be one.
    const std::string expired = "Voxwell: this setup command is over 10 minutes old or was already used. " + ask +
                                " To skip that, copy a new command in Voxwell (Settings \xE2\x86\x92 Claude).";
    struct Case {
        SetupOutcome outcome;
        std::string text;
    };
    const Case cases[] = {
        {SetupOutcome::allowed, "Voxwell: Claude Code can now read your transcripts."},
        {SetupOutcome::alreadyAllowed, "Voxwell: Claude Code is already allowed to read your transcripts."},
        {SetupOutcome::expired, expired},
        {SetupOutcome::noTicket, expired},
        {SetupOutcome::denied, "Voxwell: Claude Code was not allowed a moment ago. Ask again in a few minutes."},
        {SetupOutcome::notOpen, "Voxwell isn't open, so it couldn't allow Claude Code yet. " + ask},
        {SetupOutcome::notSharing,
         "Voxwell isn't sharing with Claude (Settings \xE2\x86\x92 Claude \xE2\x86\x92 \xE2\x80\x9CLet Claude read "
         "transcripts\xE2\x80\x9D), so it couldn't allow Claude Code yet. " + ask},
        {SetupOutcome::busy, "Voxwell has too many permission requests right now. " + ask},
        {SetupOutcome::stateUnavailable, std::string(BridgeMessages::stateUnavailable)},
        {SetupOutcome::failed, "Voxwell couldn't confirm the setup. " + ask},
    };
    for (const auto& c : cases) {
        // A failing row is named by the number of its outcome.
        SCOPED_TRACE(int(c.outcome));
        EXPECT_EQ(BridgeMessages::setupText(c.outcome, "Claude Code"), c.text);
    }
}

}  // namespace
}  // namespace voxwell::mcp
