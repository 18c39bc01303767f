// The pairing registry's state machine with the time passed in: no test sleeps.
#include "VoxwellMCP/service/PairingRegistry.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace voxwell::mcp {
namespace {

using platform::Instant;

// The app key pair and a client of the known answers in PairingCryptoTest (made there with python3
// `cryptography`): the registry must derive the same session key as the helper does.
constexpr const char* appPrivate = "XasIfmJKikt54X-Lg4AO5m87sSkmGLb9HC-LJ_-I4Os";
// Has to be the public half of appPrivate. Client::pairing() hashes this constant, not the
// registry's own key, so a mismatch would make the tests' pairing IDs and ticket proofs differ
// from the registry's.
constexpr const char* appPublic = "3p7bfXt9wbTTW2HC7OQ1Nz-DQ8hbeGdNrfx-FG-IK08";
constexpr const char* knownClientID = "AAECAwQFBgcICQoLDA0ODw";
constexpr const char* knownClientPublic = "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo";
// Also serves as a wrong pairing: a freshly made client never derives it, so access() with it must
// not find that client.
constexpr const char* knownPairing = "ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g";
constexpr const char* knownSessionKeyHex = "33a0c012f7bd9ccf4e882e64deee81291fa12206e615be5c62ee080126707ce5";

// A fixed start, so expiry edges can be hit exactly: at(30) is t0 plus 30 seconds, whatever the
// real clock says.
const Instant t0{1'800'000'000};
Instant at(double seconds) { return t0.advanced(seconds); }

/// One helper's side of a pairing: its id, key and the nonce its commitment binds.
struct Client {
    // Fresh random values keep clients in one test from colliding. To build a mismatch, tests copy
    // a Client and change one field, which leaves the others equal.
    std::string id = randomToken(16);
    std::string publicKey = *PairingCrypto::derivedPublicKey(PairingCrypto::newPrivateKey());
    std::string nonce = randomToken(16);
    std::string name = "Claude Code";

    // Worked out from the current fields on each call, so giving the client a new nonce also
    // changes what the next commit() sends.
    std::string commitment() const { return PairingCrypto::commitment(id, publicKey, nonce); }
    // Needs the app nonce from the commit answer, so a pairing ID can't be known before the commit
    // has been accepted.
    std::string pairing(const std::string& appNonce) const {
        return PairingCrypto::pairingID(id, publicKey, appPublic, appNonce, nonce);
    }
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override { make({}); }

    // A test that calls this again starts with a new, empty registry, but the reports already
    // collected in changes stay.
    void make(PairingLimits limits, std::vector<AllowedClient> allowed = {}) {
        registry = PairingRegistry::create(appPrivate, std::move(allowed), limits);
        ASSERT_NE(registry, nullptr);
        registry->setOnChange([this](PairingChange change) { changes.push_back(change); });
    }

    CommitAnswer commit(const Client& client, Instant now) {
        return registry->commit(client.id, client.name, client.publicKey, client.commitment(), now);
    }
    // Sends the nonce the client holds now. If it was changed after commit(), the reveal no longer
    // matches the commitment.
    RevealAnswer reveal(const Client& client, Instant now) {
        return registry->reveal(client.id, client.publicKey, client.nonce, now);
    }
    /// Commit and reveal: the client's request then waits for the user. Gives the app nonce.
    std::string request(const Client& client, Instant now) {
        // EXPECT is used since ASSERT can't return from a function that gives a value. Both steps
        // happen at the same instant, so the reveal lifetime plays no part. Auto-allow must be
        // off, or the reveal answers allowed, not pending.
        const CommitAnswer answer = commit(client, now);
        EXPECT_EQ(answer.kind(), CommitAnswer::Kind::reveal);
        EXPECT_EQ(reveal(client, now), RevealAnswer::pending);
        return answer.appNonce();
    }
    RedeemAnswer redeem(const Client& client, const std::string& ticket, const std::string& appNonce, Instant now) {
        // The proof covers the ticket and the pairing ID, so appNonce must be the one this client
        // was given. If no proof can be made, an empty one is sent and the registry has to turn it
        // down.
        const auto proof = PairingCrypto::helperTicketProof(ticket, client.pairing(appNonce));
        return registry->redeem(client.id, client.publicKey, client.nonce, proof.value_or(""), now);
    }

    std::shared_ptr<PairingRegistry> registry;
    // Filled by the callback without a lock, so it fits only tests that drive the registry from
    // one thread.
    std::vector<PairingChange> changes;
};

TEST(PairingLimits, DefaultsAreSeparateFields) {
    const PairingLimits limits;
    EXPECT_EQ(limits.maxPending, 3);
    EXPECT_EQ(limits.pendingLifetime, 600);
    EXPECT_EQ(limits.revealLifetime, 30);
    EXPECT_EQ(limits.denialHold, 300);
    EXPECT_EQ(limits.requestWindow, 600);
    EXPECT_EQ(limits.maxNewRequests, 5);
    EXPECT_EQ(limits.ticketLifetime, 600);
    EXPECT_EQ(limits.maxTickets, 3);
    // Three of the defaults are 600. Shortening one must leave the other two alone, which fails if
    // they share a value.
    PairingLimits shorter;
    shorter.requestWindow = 300;
    EXPECT_EQ(shorter.pendingLifetime, 600);
    EXPECT_EQ(shorter.ticketLifetime, 600);
    EXPECT_NE(shorter, limits);
}

TEST(PairingAnswers, RawTextsAreExact) {
    EXPECT_EQ(parseRevealAnswer("pending"), RevealAnswer::pending);
    EXPECT_EQ(parseRevealAnswer("Pending"), std::nullopt);
    EXPECT_EQ(parseRevealAnswer("pending "), std::nullopt);
    // A reveal can be rejected, but access has no such state, so the word must not parse here.
    EXPECT_EQ(parsePairingAccess("rejected"), std::nullopt);
    for (const auto access : {PairingAccess::allowed, PairingAccess::pending, PairingAccess::denied,
                              PairingAccess::unknown}) {
        EXPECT_EQ(parsePairingAccess(rawValue(access)), access);
    }
    // Equality covers the carried nonce or proof as well as the kind. Later tests rely on this
    // when they compare whole answers.
    EXPECT_NE(CommitAnswer::reveal("a"), CommitAnswer::reveal("b"));
    EXPECT_EQ(CommitAnswer::busy(), CommitAnswer::busy());
    EXPECT_NE(RedeemAnswer::allowed("p"), RedeemAnswer::expired());
}

TEST(PairingRegistryConstruction, NeedsAPrivateKeyAndDropsInvalidEntries) {
    // The key has 43 base64url characters, which encode 32 bytes. Cutting it to 42 leaves it
    // short, and create() gives null instead of a registry without a usable key.
    EXPECT_EQ(PairingRegistry::create(std::string(appPrivate).substr(0, 42), {}), nullptr);

    const AllowedClient first{knownClientID, "Claude Code", knownClientPublic, knownPairing, t0};
    // The leading space in the name is what drops this entry. It sits between two good ones to
    // show that the rest are kept, in order, even though they share a key and a pairing.
    const AllowedClient spaced{"BAECAwQFBgcICQoLDA0ODw", " Claude", knownClientPublic, knownPairing, t0};
    const AllowedClient last{"CAECAwQFBgcICQoLDA0ODw", "Claude Desktop", knownClientPublic, knownPairing, at(1)};
    const auto registry = PairingRegistry::create(appPrivate, {first, spaced, last});
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->appPublicKey(), appPublic);
    EXPECT_EQ(registry->allowed(), (std::vector<AllowedClient>{first, last}));
}

TEST(PairingRegistryConstruction, CredentialsAgreeWithTheHelper) {
    const auto registry = PairingRegistry::create(appPrivate, {});
    // The allowed list is empty here, so credentials() derives a key purely from its arguments. A
    // key from it doesn't mean the client is allowed; access() answers that.
    const auto key = registry->credentials(knownClientID, knownClientPublic, knownPairing);
    ASSERT_TRUE(key);
    std::string hex;
    // Writes the high four bits, then the low four: 0xa0 becomes "a" and then "0".
    for (auto byte : *key) hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
    EXPECT_EQ(hex, knownSessionKeyHex);
    EXPECT_EQ(registry->credentials(knownClientID, "not a key", knownPairing), std::nullopt);
}

TEST_F(Registry, PendingLimitCountsCommitsAndWaitingRequests) {
    const Client a, b, c, d;
    request(a, at(0));
    EXPECT_EQ(commit(b, at(1)).kind(), CommitAnswer::Kind::reveal);
    EXPECT_EQ(commit(c, at(2)).kind(), CommitAnswer::Kind::reveal);
    // One waiting request and two open commits make 3, the default maxPending. The window limit
    // isn't the cause, as only 3 of its 5 new requests are used.
    EXPECT_EQ(commit(d, at(3)), CommitAnswer::busy());
    // The commits of b and c expire 30 s after they were made, at or before now.
    EXPECT_EQ(commit(d, at(32)).kind(), CommitAnswer::Kind::reveal);
}

TEST_F(Registry, NewRequestsAreCountedInASlidingWindow) {
    PairingLimits limits;
    // Raised above the six clients so that only the window count can answer busy.
    limits.maxPending = 10;
    make(limits);
    std::vector<Client> clients(6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(commit(clients[i], at(i)).kind(), CommitAnswer::Kind::reveal);
    // The five commits ran out after 30 s each, yet they still count as new requests until the 600
    // s window has passed them.
    EXPECT_EQ(commit(clients[5], at(100)), CommitAnswer::busy());
    EXPECT_EQ(commit(clients[5], at(599.999)), CommitAnswer::busy());
    // The request made at 0 leaves the window at exactly 600, so four remain and this is the
    // fifth. The two refused tries can't have been counted, or the total would still be over the
    // limit.
    EXPECT_EQ(commit(clients[5], at(600)).kind(), CommitAnswer::Kind::reveal);
}

TEST_F(Registry, RepeatedAndReplacedCommits) {
    PairingLimits limits;
    // With room for one pending entry and two new requests, each later step shows whether it takes
    // up a place, a count or neither.
    limits.maxPending = 1;
    limits.maxNewRequests = 2;
    make(limits);
    Client client;
    const CommitAnswer first = commit(client, at(0));
    ASSERT_EQ(first.kind(), CommitAnswer::Kind::reveal);
    // 22 characters are 16 bytes in unpadded base64url.
    EXPECT_EQ(first.appNonce().size(), 22u);
    // The same commitment again: the same nonce, and no new request counted.
    EXPECT_EQ(commit(client, at(1)), first);
    EXPECT_EQ(commit(client, at(2)), first);
    // A new commitment replaces the commit even though maxPending is reached.
    client.nonce = randomToken(16);
    const CommitAnswer second = commit(client, at(3));
    ASSERT_EQ(second.kind(), CommitAnswer::Kind::reveal);
    EXPECT_NE(second.appNonce(), first.appNonce());
    // That was the second new request of the window.
    client.nonce = randomToken(16);
    EXPECT_EQ(commit(client, at(4)), CommitAnswer::busy());
    // The replaced commit is the live one.
    client.nonce = randomToken(16);
    // This nonce was never committed. The answer is rejected, not unknown, which shows that the
    // commit made at 3 is still there after the busy answer.
    EXPECT_EQ(reveal(client, at(5)), RevealAnswer::rejected);
}

TEST_F(Registry, CommitsAgainstAllowedWaitingAndDeniedIDs) {
    Client allowed;
    request(allowed, at(0));
    ASSERT_TRUE(registry->allow(allowed.id, at(1)));
    // Has the allowed client's ID but its own key. An allowed ID answers conflict to its owner and
    // to a stranger alike, so a commit can't replace an allowed entry.
    Client sameID;
    sameID.id = allowed.id;
    EXPECT_EQ(commit(allowed, at(2)), CommitAnswer::conflict());
    EXPECT_EQ(commit(sameID, at(2)), CommitAnswer::conflict());

    Client waiting;
    const std::string appNonce = request(waiting, at(0));
    // Repeating the exact commitment while the request waits gives the same app nonce again, so a
    // helper that lost the answer can carry on.
    EXPECT_EQ(commit(waiting, at(2)), CommitAnswer::reveal(appNonce));
    Client otherKey = waiting;
    otherKey.publicKey = sameID.publicKey;
    EXPECT_EQ(commit(otherKey, at(2)), CommitAnswer::conflict());
    Client otherNonce = waiting;
    otherNonce.nonce = randomToken(16);
    // A bare commit may be replaced by one with a new nonce, but a waiting request may not: the
    // code derived from its pairing must not change while the user decides.
    EXPECT_EQ(commit(otherNonce, at(2)), CommitAnswer::conflict());

    ASSERT_TRUE(registry->deny(waiting.id, at(10)));
    EXPECT_EQ(commit(otherNonce, at(11)), CommitAnswer::denied());
    // Only the denied key hears that it was denied. Another key using the same ID gets conflict.
    EXPECT_EQ(commit(otherKey, at(11)), CommitAnswer::conflict());
    EXPECT_EQ(commit(otherNonce, at(309.9)), CommitAnswer::denied());
    // The denial at 10 holds for 300 s, so it still applies at 309.9 and has ended at exactly 310.
    EXPECT_EQ(commit(otherNonce, at(310)).kind(), CommitAnswer::Kind::reveal);
}

TEST_F(Registry, AWrongRevealConsumesTheCommit) {
    Client client;
    ASSERT_EQ(commit(client, at(0)).kind(), CommitAnswer::Kind::reveal);
    Client wrong = client;
    wrong.nonce = randomToken(16);
    // The commit is removed even when the nonce is wrong, so a commitment can be tried once. The
    // right nonce then finds nothing and gets unknown.
    EXPECT_EQ(reveal(wrong, at(1)), RevealAnswer::rejected);
    EXPECT_EQ(reveal(client, at(2)), RevealAnswer::unknown);
    EXPECT_TRUE(changes.empty());
}

TEST_F(Registry, ARevealForAWaitingRequestOnlyTellsItsState) {
    Client client;
    request(client, at(0));
    ASSERT_EQ(changes, std::vector<PairingChange>{PairingChange::newRequest});
    Client wrong = client;
    wrong.nonce = randomToken(16);
    // Unlike a wrong reveal of a bare commit, this one costs nothing: the request keeps waiting
    // and the correct reveal still answers pending.
    EXPECT_EQ(reveal(wrong, at(1)), RevealAnswer::rejected);
    EXPECT_EQ(reveal(client, at(2)), RevealAnswer::pending);
    EXPECT_EQ(changes.size(), 1u);
    ASSERT_EQ(registry->pendingRequests(at(3)).size(), 1u);
}

TEST_F(Registry, ARevealAfterTheRevealLifetimeIsUnknown) {
    Client client;
    ASSERT_EQ(commit(client, at(0)).kind(), CommitAnswer::Kind::reveal);
    // A lifetime excludes its end: a commit made at 0 is already gone at exactly 30.
    EXPECT_EQ(reveal(client, at(30)), RevealAnswer::unknown);
}

TEST_F(Registry, AWaitingRequestCarriesTheHelpersCode) {
    Client client;
    const std::string appNonce = request(client, at(5));
    const auto requests = registry->pendingRequests(at(6));
    ASSERT_EQ(requests.size(), 1u);
    const std::string pairing = client.pairing(appNonce);
    // The code comes from the pairing ID, which both sides can compute, so the two can be
    // compared. The request made at 5 lives 600 s and ends at 605.
    EXPECT_EQ(requests[0], (PendingRequest{client.id, client.name, client.publicKey, pairing,
                                           PairingCrypto::confirmationCode(pairing), at(5), at(605)}));
    EXPECT_EQ(registry->access(client.id, client.publicKey, pairing, at(6)), PairingAccess::pending);
    EXPECT_TRUE(registry->pendingRequests(at(605)).empty());
    // A request that ran out is unknown, not denied: only the user's refusal leaves a denial
    // behind.
    EXPECT_EQ(registry->access(client.id, client.publicKey, pairing, at(605)), PairingAccess::unknown);
}

TEST_F(Registry, AutoAllowAllowsACorrectReveal) {
    registry->setAutoAllow(true);
    Client client;
    const CommitAnswer answer = commit(client, at(0));
    EXPECT_EQ(reveal(client, at(1)), RevealAnswer::allowed);
    // The request never waits, so the one report is updated and newRequest isn't sent.
    EXPECT_EQ(changes, std::vector<PairingChange>{PairingChange::updated});
    const auto allowed = registry->allowed();
    ASSERT_EQ(allowed.size(), 1u);
    // The last field is the time of the reveal, at(1), not that of the commit at 0.
    EXPECT_EQ(allowed[0], (AllowedClient{client.id, client.name, client.publicKey, client.pairing(answer.appNonce()), at(1)}));
    EXPECT_EQ(registry->access(client.id, client.publicKey, allowed[0].pairing, at(2)), PairingAccess::allowed);
    // The ID and key are right but the pairing isn't, so knowing an allowed client's public values
    // isn't enough to count as allowed.
    EXPECT_EQ(registry->access(client.id, client.publicKey, knownPairing, at(2)), PairingAccess::unknown);
    EXPECT_EQ(reveal(client, at(2)), RevealAnswer::unknown);
}

TEST_F(Registry, ATicketAllowsOneClientOnce) {
    const std::string ticket = registry->issueTicket(at(0));
    EXPECT_TRUE(PairingCrypto::isValidLongToken(ticket));
    Client first, second;
    const std::string nonce = commit(first, at(1)).appNonce();
    const RedeemAnswer answer = redeem(first, ticket, nonce, at(2));
    ASSERT_EQ(answer.kind(), RedeemAnswer::Kind::allowed);
    // The app answers with its own proof over the same ticket and pairing, which the helper can
    // recompute to check that the app knows the ticket.
    EXPECT_EQ(answer.proof(), PairingCrypto::appTicketProof(ticket, first.pairing(nonce)));
    EXPECT_EQ(changes, std::vector<PairingChange>{PairingChange::allowedByTicket});
    EXPECT_EQ(registry->access(first.id, first.publicKey, first.pairing(nonce), at(3)), PairingAccess::allowed);
    // The commit was consumed, and so was the ticket.
    EXPECT_EQ(redeem(first, ticket, nonce, at(3)), RedeemAnswer::unknown());
    const std::string secondNonce = commit(second, at(4)).appNonce();
    // A used ticket reads as expired. The failed try also spends the second client's commit, so
    // the same call just below gives unknown.
    EXPECT_EQ(redeem(second, ticket, secondNonce, at(5)), RedeemAnswer::expired());
    EXPECT_EQ(redeem(second, ticket, secondNonce, at(5)), RedeemAnswer::unknown());
}

TEST_F(Registry, AnExpiredTicketDoesNotRedeemAndTheCommitIsSpent) {
    const std::string ticket = registry->issueTicket(at(0));
    Client client;
    // The ticket ends at 600. Committing that late keeps the commit fresh at 601, so only the
    // ticket can be what expired.
    const std::string nonce = commit(client, at(600)).appNonce();
    EXPECT_EQ(redeem(client, ticket, nonce, at(601)), RedeemAnswer::expired());
    EXPECT_EQ(reveal(client, at(602)), RevealAnswer::unknown);
    EXPECT_TRUE(changes.empty());
}

TEST_F(Registry, RedeemChecksTheNonceAndDenials) {
    const std::string ticket = registry->issueTicket(at(0));
    Client client;
    const std::string nonce = commit(client, at(1)).appNonce();
    Client wrong = client;
    wrong.nonce = randomToken(16);
    // The proof is made with the wrong nonce too, so it agrees with the values sent. What fails is
    // the commitment check, and the ticket isn't used up by it.
    EXPECT_EQ(registry->redeem(wrong.id, wrong.publicKey, wrong.nonce,
                               *PairingCrypto::helperTicketProof(ticket, wrong.pairing(nonce)), at(2)),
              RedeemAnswer::rejected());

    Client denied;
    request(denied, at(3));
    ASSERT_TRUE(registry->deny(denied.id, at(4)));
    // The app nonce is a filler: this client has no open commit, and the denial is answered
    // whatever the proof holds.
    EXPECT_EQ(redeem(denied, ticket, "AAAAAAAAAAAAAAAAAAAAAA", at(5)), RedeemAnswer::denied());
    // The ticket is still good for someone else.
    Client other;
    const std::string otherNonce = commit(other, at(6)).appNonce();
    EXPECT_EQ(redeem(other, ticket, otherNonce, at(7)).kind(), RedeemAnswer::Kind::allowed);
}

TEST_F(Registry, AFourthTicketDropsTheFirst) {
    std::vector<std::string> tickets;
    for (int i = 0; i < 4; ++i) tickets.push_back(registry->issueTicket(at(i)));
    Client first, last;
    const std::string nonce = commit(first, at(5)).appNonce();
    // At 6 the first ticket is far from its 600 s lifetime. It is gone because the fourth pushed
    // out the oldest of the three kept.
    EXPECT_EQ(redeem(first, tickets[0], nonce, at(6)), RedeemAnswer::expired());
    const std::string lastNonce = commit(last, at(7)).appNonce();
    EXPECT_EQ(redeem(last, tickets[3], lastNonce, at(8)).kind(), RedeemAnswer::Kind::allowed);

    PairingLimits none;
    // With no room for tickets, issueTicket() still returns one, but it isn't kept, so redeeming
    // it answers expired.
    none.maxTickets = 0;
    make(none);
    const std::string dropped = registry->issueTicket(at(0));
    Client client;
    const std::string clientNonce = commit(client, at(1)).appNonce();
    EXPECT_EQ(redeem(client, dropped, clientNonce, at(2)), RedeemAnswer::expired());
}

TEST_F(Registry, UserDecisionsAndTheirReports) {
    Client waiting, committed;
    const std::string nonce = request(waiting, at(0));
    ASSERT_EQ(commit(committed, at(0)).kind(), CommitAnswer::Kind::reveal);
    // request() has already reported newRequest. Dropping it leaves only the reports of the user's
    // decisions.
    changes.clear();
    // The user can only allow a request that has been revealed. A bare commit can't be allowed,
    // and remove() doesn't touch it, so neither call reports a change.
    EXPECT_FALSE(registry->allow(committed.id, at(1)));
    EXPECT_FALSE(registry->remove(committed.id));
    EXPECT_TRUE(changes.empty());

    EXPECT_TRUE(registry->isKnown(waiting.id, at(1)));
    // A bare commit doesn't make an ID known; waiting, allowed and denied ones do.
    EXPECT_FALSE(registry->isKnown(committed.id, at(1)));
    EXPECT_TRUE(registry->allow(waiting.id, at(2)));
    EXPECT_FALSE(registry->allow(waiting.id, at(2)));
    EXPECT_EQ(registry->allowed().back(),
              (AllowedClient{waiting.id, waiting.name, waiting.publicKey, waiting.pairing(nonce), at(2)}));
    EXPECT_TRUE(registry->remove(waiting.id));
    EXPECT_FALSE(registry->isKnown(waiting.id, at(3)));
    // One report for the allow and one for the remove. The second allow() found nothing waiting
    // and stayed silent.
    EXPECT_EQ(changes, (std::vector<PairingChange>{PairingChange::updated, PairingChange::updated}));
}

TEST_F(Registry, ADenialHoldsForItsTime) {
    Client client;
    const std::string nonce = request(client, at(0));
    ASSERT_TRUE(registry->deny(client.id, at(10)));
    EXPECT_EQ(registry->access(client.id, client.publicKey, client.pairing(nonce), at(11)), PairingAccess::denied);
    // The denial is answered even though the commit was used up long before; without it this
    // reveal would be unknown.
    EXPECT_EQ(reveal(client, at(11)), RevealAnswer::denied);
    EXPECT_TRUE(registry->isKnown(client.id, at(309)));
    EXPECT_FALSE(registry->isKnown(client.id, at(310)));
}

TEST_F(Registry, ClearReportsOnlyWhenARequestWaited) {
    Client committed;
    ASSERT_EQ(commit(committed, at(0)).kind(), CommitAnswer::Kind::reveal);
    const std::string ticket = registry->issueTicket(at(0));
    // A commit and a ticket never showed up as a waiting request, so dropping them is no news for
    // the listener. The commit is still removed, as the reveal below shows.
    registry->clear();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(reveal(committed, at(1)), RevealAnswer::unknown);

    Client waiting;
    request(waiting, at(2));
    changes.clear();
    registry->clear();
    EXPECT_EQ(changes, std::vector<PairingChange>{PairingChange::updated});
    EXPECT_TRUE(registry->pendingRequests(at(3)).empty());
}

TEST_F(Registry, NextExpiryIsTheEarliestWaitingRequest) {
    EXPECT_EQ(registry->nextExpiry(at(0)), std::nullopt);
    Client later, earlier;
    // The later request is added first, so taking the first one stored would give 620 instead of
    // the right 10 + 600 = 610.
    request(later, at(20));
    request(earlier, at(10));
    EXPECT_EQ(registry->nextExpiry(at(30)), at(610));
}

TEST_F(Registry, TheCallbackMayCallBackIn) {
    std::size_t seen = 0;
    // The callback calls the registry again on the same thread. If a non-recursive lock were held
    // during the report, this would deadlock. Seeing 1 shows that the request is stored before it
    // is reported.
    registry->setOnChange([&](PairingChange) { seen = registry->pendingRequests(at(1)).size(); });
    Client client;
    request(client, at(0));
    EXPECT_EQ(seen, 1u);
    // The callback can be taken away, and a later decision must still work with nobody to tell.
    registry->setOnChange(nullptr);
    EXPECT_TRUE(registry->deny(client.id, at(1)));
}

TEST_F(Registry, ConcurrentPairingsStayConsistent) {
    PairingLimits limits;
    // Both limits lie above the 400 pairings made below, so no thread can be answered busy.
    limits.maxPending = 1000;
    limits.maxNewRequests = 1000;
    make(limits);
    registry->setAutoAllow(true);
    // Reports come from every thread at once: counted, not collected.
    std::atomic<int> reports{0};
    // Replaces the fixture's callback, whose plain vector can't take pushes from several threads.
    registry->setOnChange([&](PairingChange change) { reports += change == PairingChange::updated ? 1 : 0; });
    std::atomic<int> allowed{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                Client client;
                // The commit must be accepted before the reveal is tried. Each round uses a new
                // client, so the threads share the registry but no ID.
                if (registry->commit(client.id, client.name, client.publicKey, client.commitment(), at(0)).kind() ==
                        CommitAnswer::Kind::reveal &&
                    registry->reveal(client.id, client.publicKey, client.nonce, at(0)) == RevealAnswer::allowed) {
                    ++allowed;
                }
            }
        });
    }
    // Destroying a jthread joins it. This must come before the counts are read, and 8 threads with
    // 50 rounds each give 400.
    threads.clear();
    EXPECT_EQ(allowed.load(), 400);
    EXPECT_EQ(reports.load(), 400);
    // Checks the stored list as well as the counters: an entry lost or doubled by racing threads
    // would show here.
    EXPECT_EQ(registry->allowed().size(), 400u);
}

}  // namespace
}  // namespace voxwell::mcp
