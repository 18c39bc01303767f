/*
 * Exercises how StdioBridge redeems a setup ticket, both through setUp and as part of handling a
 * tool call. A redemption sends a commit to the ports in turn, then a reveal with a proof of the
 * ticket to the port that answered, and checks the proof that comes back before it stores the
 * pairing and marks the ticket spent. Callbacks on the transport play the app, and the tests read
 * the store back from disk to see what was kept. A pairing that already exists is probed with a
 * ping first, and the answer decides whether the ticket is used.
 */
#include "BridgeFixture.h"

#include <fstream>

namespace voxwell::mcp::test {
namespace {

class StdioBridgeTicketTest : public BridgeFixture {
protected:
    const std::string ticket = PairingCrypto::newTicket();

    /// Commits on `port` get the reveal; its ticket reveals are proven with `proof` (default: right).
    void acceptOn(std::uint16_t port, std::function<std::string(const PairingReveal&)> proof = {}) {
        // Both handlers run long after this method has returned, so they capture the port and the
        // proof function by value.
        transport->onCommit = [this, port](const HandlerTransport::Commit& commit) {
            return commit.port == port ? app.reveal() : PairReply::refused();
        };
        transport->onReveal = [this, proof](const HandlerTransport::Reveal& reveal) {
            const std::string pairing = app.pairing(reveal.reveal);
            // The app accepts only the helper's proof for this very pairing.
            if (reveal.reveal.ticketProof != PairingCrypto::helperTicketProof(ticket, pairing)) {
                // Stands for an app that does not know the proof: the redemption tests fail here
                // if the helper derives it from another ticket or pairing.
                return PairReply::invalid();
            }
            // The proof function lets a test forge the app's side, while the helper's own proof
            // has already been checked above.
            return PairReply::allowedByTicket(proof ? proof(reveal.reveal) : *PairingCrypto::appTicketProof(ticket, pairing));
        };
    }
    // Keeps what the bridge writes to stderr in notes, overwritten on each call. googletest allows
    // one stderr capture at a time, so this must not be called inside another one.
    std::pair<SetupOutcome, std::string> setUp(StdioBridge& bridge) {
        ::testing::internal::CaptureStderr();
        auto result = bridge.setUp();
        notes = ::testing::internal::GetCapturedStderr();
        return result;
    }
    std::string notes;
};

TEST_F(StdioBridgeTicketTest, WithoutATicketNothingIsCreated) {
    auto bridge = makeBridge();
    // The client name is reported even without a ticket, and the check below shows that this path
    // leaves no state folder behind.
    EXPECT_EQ(setUp(*bridge), std::make_pair(SetupOutcome::noTicket, std::string("Claude Code")));
    EXPECT_FALSE(std::filesystem::exists(folder / "state"));
}

TEST_F(StdioBridgeTicketTest, TheSecondPortRedeemsTheTicket) {
    auto bridge = makeBridge(ticket);
    // The first port refuses the commit and the second reveals, so the third is not asked; that is
    // why two commits are expected below.
    acceptOn(second);
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::allowed);
    EXPECT_EQ(notes, "voxwell-mcp: set up with Voxwell: allowed\n");
    EXPECT_EQ(bridge->lastGoodPort(), second);
    // The spent mark is kept twice: in the bridge for this process and in the store for later
    // ones.
    EXPECT_TRUE(bridge->ticketSpent());
    EXPECT_TRUE(store().isTicketSpent(ticket));
    const auto stored = store().load("Claude Code");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->verified);
    // Each port's commit had its own nonce; the reveal carried the nonce of its port.
    const auto commits = transport->commits();
    // Stops the test before the indexed reads below if a commit is missing.
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_NE(commits[0].request.commitment, commits[1].request.commitment);
    const auto reveal = transport->reveals().at(0).reveal;
    // Recomputing the commitment from the reveal shows that the helper disclosed exactly the
    // values it had committed to on the second port.
    EXPECT_EQ(commits[1].request.commitment,
              PairingCrypto::commitment(reveal.clientID, reveal.publicKey, reveal.clientNonce));
    EXPECT_EQ(stored->clientNonce, reveal.clientNonce);

    // Spent now: a second redemption in the same process sends nothing.
    store().remove(*stored);
    // With the stored pairing removed there is nothing to probe, so the result comes from the
    // spent mark alone, and the count stays at the two earlier commits.
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::expired);
    EXPECT_EQ(transport->commits().size(), 2u);
}

TEST_F(StdioBridgeTicketTest, AProofThatDiffersByOneCharacterIsRejected) {
    auto bridge = makeBridge(ticket, {first});
    acceptOn(first, [&](const PairingReveal& reveal) {
        std::string proof = *PairingCrypto::appTicketProof(ticket, app.pairing(reveal));
        // In the base64 alphabet A is 0 and Q is 16, both with the lowest two bits clear. The
        // changed text therefore keeps a canonical ending, and it is the value that fails.
        proof.back() = proof.back() == 'A' ? 'Q' : 'A';
        return proof;
    });
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::failed);
    EXPECT_EQ(notes, "voxwell-mcp: a setup answer did not verify\n");
    // A proof that does not verify leaves the ticket unspent in both places. The identity made for
    // the attempt stays in the store, but without a pairing.
    EXPECT_FALSE(bridge->ticketSpent());
    EXPECT_FALSE(store().isTicketSpent(ticket));
    EXPECT_FALSE(store().load("Claude Code")->isPaired());
}

TEST_F(StdioBridgeTicketTest, AnExpiredTicketIsMarkedSpent) {
    auto bridge = makeBridge(ticket);
    transport->onCommit = [&](const HandlerTransport::Commit& commit) {
        return commit.port == first ? app.reveal() : PairReply::refused();
    };
    // Here the app answers that the ticket has expired, which marks it spent just as a successful
    // redemption does, so it will not be sent again.
    transport->onReveal = [](const auto&) { return PairReply::ticketExpired(); };
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::expired);
    EXPECT_EQ(notes, "voxwell-mcp: set up with Voxwell: the ticket is no longer good\n");
    EXPECT_TRUE(store().isTicketSpent(ticket));
}

TEST_F(StdioBridgeTicketTest, RedemptionOutcomes) {
    struct Case {
        PairReply commit;  // on every port
        SetupOutcome expected;
    };
    // None of these replies is a reveal, so the exchange stops after the commits and no proof of
    // the ticket leaves the helper.
    const Case cases[] = {
        {PairReply::refused(), SetupOutcome::notOpen},
        {PairReply::busy(), SetupOutcome::busy},
        {PairReply::status(PairStatus::denied), SetupOutcome::denied},
        {PairReply::notServing(), SetupOutcome::notSharing},
        {PairReply::timedOut(), SetupOutcome::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.expected));
        auto bridge = makeBridge(ticket);
        transport->onCommit = [&](const auto&) { return c.commit; };
        EXPECT_EQ(setUp(*bridge).first, c.expected);
        // Unlike a denied reply to sendToApp, a denied or busy commit does not end the round: each
        // of the three ports still gets one.
        EXPECT_EQ(transport->commits().size(), 3u);
        // Since the ticket was not used up, the next case can offer the same one to a new bridge.
        EXPECT_FALSE(store().isTicketSpent(ticket));
    }
}

TEST_F(StdioBridgeTicketTest, AMarkedTicketIsNotSent) {
    // No bridge has run yet, so the state folder has to be made before the mark is written into
    // it.
    store().ensureDirectory();
    store().markTicketSpent(ticket);
    auto bridge = makeBridge(ticket);
    acceptOn(first);
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::expired);
    EXPECT_TRUE(transport->commits().empty());
}

TEST_F(StdioBridgeTicketTest, AnExistingPairingIsProbedFirst) {
    struct Case {
        AppReply probe;
        SetupOutcome expected;
        bool redeems;
    };
    // Unknown, pending and unknown client lead to a redemption. The other answers end the setup
    // with an outcome of their own and leave the ticket unspent.
    const Case cases[] = {
        {AppReply::message(R"({"id":0,"jsonrpc":"2.0","result":{}})"), SetupOutcome::alreadyAllowed, false},
        {AppReply::pairing(PairingState::denied), SetupOutcome::denied, false},
        {AppReply::pairing(PairingState::unknown), SetupOutcome::allowed, true},
        {AppReply::pairing(PairingState::pending), SetupOutcome::allowed, true},
        {AppReply::notServing(), SetupOutcome::notSharing, false},
        {AppReply::httpError(500), SetupOutcome::failed, false},
        {AppReply::unknownClient(), SetupOutcome::allowed, true},  // never confirmed: start over
        {AppReply::refused(), SetupOutcome::notOpen, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.expected));
        // False stores a pairing that has not been confirmed yet, which matters for the unknown
        // client case.
        const HelperIdentity old = storePaired(false);
        auto bridge = makeBridge(ticket, {first});
        transport->onSend = [&](const auto&) { return c.probe; };
        acceptOn(first);
        EXPECT_EQ(setUp(*bridge).first, c.expected);
        // The probe goes out once and is not repeated after a redemption.
        ASSERT_EQ(transport->sends().size(), 1u);
        EXPECT_EQ(transport->sends()[0].body, R"({"jsonrpc":"2.0","id":0,"method":"ping"})");
        EXPECT_EQ(transport->commits().empty(), !c.redeems);
        const auto stored = store().load("Claude Code");
        ASSERT_TRUE(stored);
        // A redemption starts over with a new identity; a probe that answered confirms the old one.
        EXPECT_EQ(stored->clientID != old.clientID, c.redeems);
        if (c.expected == SetupOutcome::alreadyAllowed) {
            EXPECT_TRUE(stored->verified);
        }
        EXPECT_EQ(store().isTicketSpent(ticket), c.redeems);
        store().remove(*stored);
        // The same ticket serves all the cases. Its spent mark has to go with the folder, or the
        // next case that redeems would report expired.
        std::filesystem::remove_all(folder / "state");
    }
}

TEST_F(StdioBridgeTicketTest, AConfirmedPairingWhoseAnswerIsUnprovenFails) {
    // The same answer restarts an unconfirmed pairing in the test above. Once the pairing is
    // confirmed it is kept, and the setup fails without sending a commit.
    storePaired(true);
    auto bridge = makeBridge(ticket, {first});
    transport->onSend = [](const auto&) { return AppReply::unknownClient(); };
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::failed);
    EXPECT_TRUE(transport->commits().empty());
}

TEST_F(StdioBridgeTicketTest, AStateFolderThatCannotBeCreatedIsStateUnavailable) {
    // A plain file at that path makes creating the folder fail.
    std::ofstream(folder / "state") << "a file where the folder should be";
    auto bridge = makeBridge(ticket);
    EXPECT_EQ(setUp(*bridge).first, SetupOutcome::stateUnavailable);
}

TEST_F(StdioBridgeTicketTest, AToolCallUsesTheTicketBeforeAskingTheUser) {
    auto bridge = makeBridge(ticket, {first});
    acceptOn(first);
    transport->onSend = [&](const auto&) { return AppReply::message(appAnswer); };
    ::testing::internal::CaptureStderr();
    // One call does it all: it redeems the ticket, sends the line with the new pairing and returns
    // the app's answer, which also marks the pairing as verified.
    EXPECT_EQ(bridge->handle(line), appAnswer);
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(transport->reveals().size(), 1u);
    EXPECT_TRUE(transport->reveals()[0].reveal.ticketProof);
    EXPECT_TRUE(store().load("Claude Code")->verified);
}

TEST_F(StdioBridgeTicketTest, InitializeStartsOneBackgroundRedemptionThatToolCallsWaitFor) {
    auto bridge = makeBridge(ticket, {first}, quick(), std::nullopt);
    // Atomic because the bridge may run the handler on its background thread while the test thread
    // carries on.
    std::atomic<int> commits = 0;
    transport->onCommit = [&](const HandlerTransport::Commit&) {
        ++commits;
        // Slow enough that the tool call below arrives while the redemption runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return app.reveal();
    };
    transport->onReveal = [&](const HandlerTransport::Reveal& reveal) {
        return PairReply::allowedByTicket(*PairingCrypto::appTicketProof(ticket, app.pairing(reveal.reveal)));
    };
    transport->onSend = [&](const auto&) { return AppReply::message(appAnswer); };
    const std::string initialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})";
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(bridge->handle(initialize));
    // A second initialize while the redemption is running must not start another one.
    ASSERT_TRUE(bridge->handle(initialize));
    // Waits for the running redemption and then uses its pairing, which is why one commit and one
    // reveal are expected for the three lines.
    EXPECT_EQ(bridge->handle(line), appAnswer);
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(transport->reveals().size(), 1u);
    // The name sent as claude-code in clientInfo is turned into the form used for the store.
    EXPECT_EQ(bridge->clientName(), "Claude Code");
}

}  // namespace
}  // namespace voxwell::mcp::test
