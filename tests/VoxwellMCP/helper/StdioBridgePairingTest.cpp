/*
 * Follows a StdioBridge that has no pairing, or one the app no longer accepts, through commit,
 * reveal and the first send. The bridge commits to its identity on one port after another until
 * one answers with a reveal, sends its own reveal there, and forwards the client's line only once
 * the app says allowed. The identity store on disk is the shared state: it outlives a bridge,
 * holds whether the identity is paired and verified, and decides whether the next call pairs or
 * sends. The fake transport records the steps, and handlers are set after makeBridge, which also
 * starts the records afresh.
 */
#include "BridgeFixture.h"

#include "VoxwellMCP/helper/HelperIdentityStore.h"

#include <fstream>

namespace voxwell::mcp::test {
namespace {

class StdioBridgePairingTest : public BridgeFixture {};

TEST_F(StdioBridgePairingTest, EveryPortRefusingTheCommitLeavesTheIdentityUnpairedAndTriesToLaunch) {
    auto bridge = makeBridge();
    launcher->canLaunchValue = false;
    // The three ports refuse, and with no app to launch the text is the one for a closed app.
    EXPECT_EQ(bridge->handle(line), toolError(BridgeMessages::notOpen));
    ASSERT_EQ(transport->commits().size(), 3u);
    // The identity is saved before any port has accepted, which is why load finds one that is not
    // yet paired.
    EXPECT_FALSE(store().load("Claude Code")->isPaired());
    EXPECT_EQ(launcher->launches, 0);
}

TEST_F(StdioBridgePairingTest, TheSecondPortTakesTheCommitAndGetsTheReveal) {
    auto bridge = makeBridge();
    // Answering with a reveal is what makes a port accept the commit. The first port refuses, so
    // the bridge moves on to the second and never asks the third.
    transport->onCommit = [&](const auto& commit) { return commit.port == second ? app.reveal() : PairReply::refused(); };
    transport->onReveal = [](const auto&) { return PairReply::status(PairStatus::pending); };
    ::testing::internal::CaptureStderr();
    const auto reply = bridge->handle(line);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "voxwell-mcp: asked Voxwell for permission: pending\n");

    const auto commits = transport->commits();
    ASSERT_EQ(commits.size(), 2u);
    // One nonce, so one commitment, for every port of the call.
    EXPECT_EQ(commits[0].request, commits[1].request);
    const auto reveals = transport->reveals();
    ASSERT_EQ(reveals.size(), 1u);
    EXPECT_EQ(reveals[0].port, second);
    // The bridge was made without a ticket, so there is nothing to prove.
    EXPECT_EQ(reveals[0].reveal.ticketProof, std::nullopt);
    // The commitment sent first must be computable from the values revealed later. This ties the
    // client to its ID, key and nonce before it has seen the app's part.
    EXPECT_EQ(commits[0].request.commitment,
              PairingCrypto::commitment(reveals[0].reveal.clientID, reveals[0].reveal.publicKey,
                                        reveals[0].reveal.clientNonce));
    EXPECT_EQ(bridge->lastGoodPort(), second);

    // The code the user is shown is the one the app computes for the same pairing.
    const std::string code = PairingCrypto::confirmationCode(app.pairing(reveals[0].reveal));
    EXPECT_EQ(reply, toolError(BridgeMessages::permissionNeeded(code)));
    const auto stored = store().load("Claude Code");
    ASSERT_TRUE(stored && stored->isPaired());
    // Paired means that the exchange is saved; verified comes later, with a first proven answer
    // from the app.
    EXPECT_FALSE(stored->verified);
    EXPECT_TRUE(transport->sends().empty());
}

TEST_F(StdioBridgePairingTest, CommitAnswersThatEndAtOnceOrAfterEveryPort) {
    struct Case {
        std::vector<PairReply> answers;  // by port, in order
        std::string text;
        std::size_t commits;
    };
    // Busy, conflict and denied end the round at the first port, and other answers let it go on.
    // Of the answers gathered, notServing outweighs timedOut although it came later, and timedOut
    // outweighs refused. A bare `allowed` is no valid answer to a commit and grants nothing.
    const Case cases[] = {
        {{PairReply::busy()}, std::string(BridgeMessages::busy), 1},
        {{PairReply::conflict()}, std::string(BridgeMessages::notAccepted), 1},
        {{PairReply::status(PairStatus::denied)}, std::string(BridgeMessages::denied), 1},
        {{PairReply::connectionLost(), PairReply::connectionLost(), PairReply::connectionLost()},
         std::string(BridgeMessages::impostor), 3},
        {{PairReply::refused(), PairReply::refused(), PairReply::timedOut()}, std::string(BridgeMessages::timedOut), 3},
        {{PairReply::timedOut(), PairReply::notServing(), PairReply::refused()},
         std::string(BridgeMessages::notSharing), 3},
        {{PairReply::status(PairStatus::allowed), PairReply::invalid(), PairReply::ticketExpired()},
         std::string(BridgeMessages::impostor), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        auto bridge = makeBridge();
        transport->onCommit = [&](const HandlerTransport::Commit& commit) {
            const std::vector<std::uint16_t> order{first, second, third};
            // Looked up by port, not by call count, so a row holds even if the ports are tried in
            // another order.
            const auto index = std::size_t(std::find(order.begin(), order.end(), commit.port) - order.begin());
            // Ports beyond a short row refuse. A bridge that wrongly went on after a final answer
            // would then show up in the commit count.
            return index < c.answers.size() ? c.answers[index] : PairReply::refused();
        };
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(bridge->handle(line), toolError(c.text));
        (void)::testing::internal::GetCapturedStderr();
        EXPECT_EQ(transport->commits().size(), c.commits);
        EXPECT_TRUE(transport->reveals().empty());
    }
}

TEST_F(StdioBridgePairingTest, RevealAnswers) {
    struct Case {
        PairReply reveal;
        std::optional<AppReply> send;  // the answer to the request sent after `allowed`
        std::string expected;          // "code" stands for the permission text with the code
        bool verified;
    };
    const std::string answer = R"({"id":7,"jsonrpc":"2.0","result":{}})";
    // The same reply can mean something else at this step: refused moves a commit on to the next
    // port but ends a reveal with notAccepted, and busy has its own text only for a commit.
    const Case cases[] = {
        {PairReply::status(PairStatus::pending), std::nullopt, "code", false},
        {PairReply::status(PairStatus::denied), std::nullopt, toolError(BridgeMessages::denied), false},
        {PairReply::status(PairStatus::allowed), AppReply::message(answer), answer, true},
        {PairReply::status(PairStatus::allowed), AppReply::refused(), toolError(BridgeMessages::notOpen), false},
        {PairReply::status(PairStatus::allowed), AppReply::pairing(PairingState::unknown),
         toolError(BridgeMessages::notAccepted), false},
        {PairReply::status(PairStatus::allowed), AppReply::timedOut(), toolError(BridgeMessages::timedOut), false},
        {PairReply::notServing(), std::nullopt, toolError(BridgeMessages::notSharing), false},
        {PairReply::connectionLost(), std::nullopt, toolError(BridgeMessages::connectionLost), false},
        {PairReply::refused(), std::nullopt, toolError(BridgeMessages::notAccepted), false},
        {PairReply::busy(), std::nullopt, toolError(BridgeMessages::notAccepted), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 80));
        // With a single port, one call makes at most one commit and one send, which keeps the
        // counts below exact.
        auto bridge = makeBridge(std::nullopt, {first});
        transport->onCommit = [&](const auto&) { return app.reveal(); };
        transport->onReveal = [&](const auto&) { return c.reveal; };
        // Rows without a `send` are not meant to get here. The fallback keeps the handler valid,
        // and the send count below reports the mistake.
        transport->onSend = [&](const auto&) { return c.send.value_or(AppReply::refused()); };
        ::testing::internal::CaptureStderr();
        const auto reply = bridge->handle(line);
        (void)::testing::internal::GetCapturedStderr();
        const auto stored = store().load("Claude Code");
        ASSERT_TRUE(stored && stored->isPaired());  // the saved pairing stays, whatever came after
        // Keys and nonces are new for each pairing, so the code cannot be written in the table and
        // is computed from the saved identity.
        const std::string expected =
            c.expected == "code"
                ? toolError(BridgeMessages::permissionNeeded(*HelperIdentityStore::confirmationCode(*stored)))
                : c.expected;
        EXPECT_EQ(reply, expected);
        // `allowed` alone does not verify the pairing; only the row whose send brought back a
        // message does.
        EXPECT_EQ(stored->verified, c.verified);
        EXPECT_EQ(transport->sends().size(), c.send ? 1u : 0u);
        // The store outlives the bridge. Left in place, this paired identity would let the next
        // row skip the commit and reveal it is there to test.
        store().remove(*stored);
    }
}

TEST_F(StdioBridgePairingTest, AnAppThatNoLongerKnowsThePairingIsAskedAgain) {
    const HelperIdentity old = storePaired(true);
    auto bridge = makeBridge(std::nullopt, {first});
    // For a pairing saved earlier this answer starts a new one. Straight after a fresh `allowed`,
    // as in RevealAnswers, it gives notAccepted instead, so the bridge does not pair in circles.
    transport->onSend = [](const auto&) { return AppReply::pairing(PairingState::unknown); };
    transport->onCommit = [&](const auto&) { return app.reveal(); };
    transport->onReveal = [](const auto&) { return PairReply::status(PairStatus::pending); };
    ::testing::internal::CaptureStderr();
    const auto reply = bridge->handle(line);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "voxwell-mcp: Voxwell doesn't know this client; asking again\n"
              "voxwell-mcp: asked Voxwell for permission: pending\n");
    const auto fresh = store().load("Claude Code");
    ASSERT_TRUE(fresh);
    // Asking again makes a new identity with its own client ID, not a second request for the old
    // one.
    EXPECT_NE(fresh->clientID, old.clientID);
    EXPECT_EQ(reply, toolError(BridgeMessages::askingAgain(*HelperIdentityStore::confirmationCode(*fresh))));
}

TEST_F(StdioBridgePairingTest, UnprovenAnswersDependOnWhetherThePairingWasEverConfirmed) {
    {
        SCOPED_TRACE("confirmed: the text");
        storePaired(true);
        auto bridge = makeBridge();
        transport->onSend = [](const HandlerTransport::Sent& sent) {
            return sent.port == first ? AppReply::unknownClient() : AppReply::refused();
        };
        // An answer without proof does not make the bridge drop a confirmed pairing, so it reports
        // the problem and commits nothing.
        EXPECT_EQ(bridge->handle(line), toolError(BridgeMessages::unproven));
        EXPECT_TRUE(transport->commits().empty());
    }
    {
        SCOPED_TRACE("never confirmed: a new pairing");
        // Removes the confirmed identity left by the block above, so that the unconfirmed one is
        // what the bridge finds.
        store().remove(*store().load("Claude Code"));
        const HelperIdentity old = storePaired(false);
        auto bridge = makeBridge();
        // No commit handler is set, so the new pairing is refused on the three ports. Without a
        // launch the call then ends at once.
        launcher->canLaunchValue = false;
        transport->onSend = [](const auto&) { return AppReply::unknownClient(); };
        ::testing::internal::CaptureStderr();
        (void)bridge->handle(line);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                      "voxwell-mcp: no app knows this unconfirmed pairing; asking again\n"),
                  std::string::npos);
        // The new identity has replaced the old one in the store, even though no port took its
        // commit.
        EXPECT_NE(store().load("Claude Code")->clientID, old.clientID);
        EXPECT_EQ(transport->commits().size(), 3u);
    }
}

TEST_F(StdioBridgePairingTest, AFirstProvenAnswerConfirmsThePairing) {
    storePaired(false);
    auto bridge = makeBridge();
    transport->onSend = [&](const auto&) { return AppReply::message(appAnswer); };
    EXPECT_EQ(bridge->handle(line), appAnswer);
    // Read back from the store, so the confirmation was saved and holds for later bridges too.
    EXPECT_TRUE(store().load("Claude Code")->verified);
    // The line went out byte for byte.
    EXPECT_EQ(transport->sends().at(0).body, line);
}

TEST_F(StdioBridgePairingTest, AStateFolderThatCannotBeWrittenIsReported) {
    std::filesystem::create_directories(folder);
    // A plain file under the directory's name makes creating it fail even for root, whom
    // permission bits would not stop.
    std::ofstream(folder / "state") << "a file where the folder should be";
    auto bridge = makeBridge();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bridge->handle(line), toolError(BridgeMessages::stateUnavailable));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "voxwell-mcp: couldn't save its state\n");
}

}  // namespace
}  // namespace voxwell::mcp::test
