/*
 * Takes a client through a two-step handshake: a commit stores the client's commitment and answers
 * with a random app nonce, then a reveal or a ticket redemption uses up that commit and derives
 * the pairing id from both nonces. The client then waits for allow or deny, or goes straight to
 * the allowed list. Operations given the time prune expired entries under the lock before they
 * read the lists, so whatever they find is still live. Changes the app must hear of are noted
 * under the lock and reported after it is released, because notify takes the same mutex.
 */
#include "VoxwellMCP/service/PairingRegistry.h"

#include "VoxwellMCP/helper/ProtocolLabels.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "platform/Crypto.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace voxwell::mcp {
namespace {

// 16 random bytes: the app nonce of a commit. 32: a setup ticket.
constexpr std::size_t appNonceBytes = 16;
constexpr std::size_t ticketBytes = 32;

// Keeps the order of the entries that remain. The ticket list relies on this: its front must stay
// the oldest ticket.
template <class T, class Predicate>
void eraseWhere(std::vector<T>& list, Predicate predicate) {
    list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

// Gives end() when nothing matches. The iterator holds only until the list next grows or shrinks,
// so callers move what they need out of the entry before erasing it.
template <class T, class Predicate>
auto findFirst(std::vector<T>& list, Predicate predicate) {
    return std::find_if(list.begin(), list.end(), predicate);
}

// A limit of zero or less counts as reached at once, so it blocks rather than lifts the bound;
// testing it first also keeps a negative limit from becoming a huge unsigned number. With limit 3,
// counts 0 to 2 pass and 3 is reached.
bool countReached(std::size_t count, std::int64_t limit) {
    return limit <= 0 || static_cast<std::uint64_t>(count) >= static_cast<std::uint64_t>(limit);
}

}  // namespace

std::shared_ptr<PairingRegistry> PairingRegistry::create(std::string privateKey, std::vector<AllowedClient> allowed,
                                                         Limits limits) {
    if (!PairingCrypto::privateKey(privateKey)) return nullptr;
    // Derived while privateKey is still intact; it is moved into the constructor below, which
    // checks neither key again.
    std::optional<std::string> appPublicKey = PairingCrypto::derivedPublicKey(privateKey);
    if (!appPublicKey) return nullptr;
    return std::shared_ptr<PairingRegistry>(
        new PairingRegistry(std::move(privateKey), std::move(*appPublicKey), std::move(allowed), limits));
}

PairingRegistry::PairingRegistry(std::string privateKey, std::string appPublicKey, std::vector<AllowedClient> allowed,
                                 Limits limits)
    : privateKey_(std::move(privateKey)), appPublicKey_(std::move(appPublicKey)), limits_(limits) {
    // Validity is the only test: two valid entries with the same id both stay, and remove later
    // erases both.
    eraseWhere(allowed, [](const AllowedClient& client) { return !client.isValid(); });
    state_.allowed = std::move(allowed);
}

PairingRegistry::~PairingRegistry() {
    // Must happen here, before the string's own destructor frees the buffer. The wipe writes
    // through data(), so privateKey_ cannot be const as appPublicKey_ is.
    platform::secureWipe(std::span(reinterpret_cast<std::uint8_t*>(privateKey_.data()), privateKey_.size()));
}

// Call with the mutex held and before taking iterators, since erasing invalidates them. An entry
// is gone at the very instant it expires: a commit made at 1000 with revealLifetime 30 is found at
// 1029 but not at 1030. Allowed clients have no expiry and are left alone.
void PairingRegistry::prune(State& state, platform::Instant now) const {
    const auto due = [now](platform::Instant expiry) { return expiry <= now; };
    eraseWhere(state.unrevealed, [&](const Unrevealed& commit) { return due(commit.expiresAt); });
    eraseWhere(state.pending, [&](const Waiting& waiting) { return due(waiting.request.expiresAt); });
    eraseWhere(state.denied, [&](const Denied& denial) { return due(denial.until); });
    // With requestWindow 600 and now 1000, requests made at 400 or earlier stop counting, while
    // one made at 401 still does.
    const platform::Instant windowStart = now.advanced(-limits_.requestWindow);
    eraseWhere(state.recent, [&](platform::Instant date) { return date <= windowStart; });
    eraseWhere(state.tickets, [&](const Ticket& ticket) { return due(ticket.expiresAt); });
}

// Adds this app's own public key to the client's values. It reads only a constant member, so it
// needs no lock of its own.
std::string PairingRegistry::pairingID(std::string_view clientID, std::string_view publicKey,
                                       std::string_view appNonce, std::string_view clientNonce) const {
    return PairingCrypto::pairingID(clientID, publicKey, appPublicKey_, appNonce, clientNonce);
}

// Looks through the allowed, waiting, denied and unrevealed lists in turn and adds a new commit
// only when the id is in none of them, so one id cannot be in progress twice. Repeating an
// identical commit is harmless: it gets the same nonce again, without a longer lifetime and
// without counting as a new request.
CommitAnswer PairingRegistry::commit(std::string_view clientID, std::string_view name, std::string_view publicKey,
                                     std::string_view commitment, platform::Instant now) {
    const std::lock_guard lock(mutex_);
    State& state = state_;
    prune(state, now);
    const auto hasID = [clientID](const auto& entry) { return entry.id == clientID; };

    // The key is not compared: even the same client must be removed from the allowed list before
    // its id can commit again.
    if (std::any_of(state.allowed.begin(), state.allowed.end(), hasID)) return CommitAnswer::conflict();

    if (const auto waiting = findFirst(state.pending, [&](const Waiting& w) { return w.request.id == clientID; });
        waiting != state.pending.end()) {
        // Reached when a commit is repeated after its reveal. The commitment kept with the waiting
        // request tells a repeat from a different attempt under the same id.
        if (waiting->request.publicKey != publicKey || waiting->commitment != commitment) return CommitAnswer::conflict();
        return CommitAnswer::reveal(waiting->appNonce);
    }

    if (const auto denial = findFirst(state.denied, hasID); denial != state.denied.end()) {
        // A client denied at 1000 with denialHold 300 gets denied until 1300; from then on the
        // denial is pruned and its commit is handled as a new one.
        return denial->publicKey == publicKey ? CommitAnswer::denied() : CommitAnswer::conflict();
    }

    if (const auto earlier = findFirst(state.unrevealed, hasID); earlier != state.unrevealed.end()) {
        if (earlier->publicKey != publicKey) return CommitAnswer::conflict();
        if (earlier->commitment == commitment) return CommitAnswer::reveal(earlier->appNonce);
        // A new commitment counts as a new request, but replaces the old commit in place, so the
        // number in progress does not grow.
        if (countReached(state.recent.size(), limits_.maxNewRequests)) return CommitAnswer::busy();
        // Only accepted requests are recorded, so busy answers do not lengthen the wait. With
        // maxNewRequests 5, a sixth request is busy until the oldest of the five leaves the
        // window.
        state.recent.push_back(now);
        // The client already knows the old nonce, so it could have picked its new commitment to
        // suit it. A fresh nonce stays unknown until the commitment is fixed.
        std::string appNonce = randomToken(appNonceBytes);
        *earlier = Unrevealed{std::string(clientID), std::string(name), std::string(publicKey), std::string(commitment),
                              appNonce, now.advanced(limits_.revealLifetime)};
        return CommitAnswer::reveal(std::move(appNonce));
    }

    // Both lists count, because a reveal moves a request from one to the other without changing
    // the sum. With maxPending 3, two waiting requests and one unrevealed commit make a fourth id
    // busy.
    if (countReached(state.unrevealed.size() + state.pending.size(), limits_.maxPending)) return CommitAnswer::busy();
    if (countReached(state.recent.size(), limits_.maxNewRequests)) return CommitAnswer::busy();
    state.recent.push_back(now);
    std::string appNonce = randomToken(appNonceBytes);
    state.unrevealed.push_back(Unrevealed{std::string(clientID), std::string(name), std::string(publicKey),
                                          std::string(commitment), appNonce, now.advanced(limits_.revealLifetime)});
    return CommitAnswer::reveal(std::move(appNonce));
}

RevealAnswer PairingRegistry::reveal(std::string_view clientID, std::string_view publicKey,
                                     std::string_view clientNonce, platform::Instant now) {
    // Stays empty when the app has nothing to learn, as when a reveal is repeated or rejected.
    std::optional<Change> change;
    RevealAnswer answer = RevealAnswer::unknown;
    {
        const std::lock_guard lock(mutex_);
        State& state = state_;
        prune(state, now);
        // Recomputed from the revealed nonce; it equals the stored commitment only if the client
        // reveals the nonce it committed to.
        const std::string expected = PairingCrypto::commitment(clientID, publicKey, clientNonce);
        const auto sameClient = [&](std::string_view id, std::string_view key) {
            return id == clientID && key == publicKey;
        };

        // Waiting requests and denials take precedence over commits, so a reveal repeated after
        // its commit was used up still learns its state. The allowed list is not consulted: access
        // answers for clients in it.
        const auto waiting = findFirst(state.pending, [&](const Waiting& w) {
            return sameClient(w.request.id, w.request.publicKey);
        });
        const auto denial = findFirst(state.denied, [&](const Denied& d) { return sameClient(d.id, d.publicKey); });
        const auto commit = findFirst(state.unrevealed, [&](const Unrevealed& u) { return sameClient(u.id, u.publicKey); });

        if (waiting != state.pending.end()) {
            // The request keeps waiting either way: a repeated reveal only learns where it stands.
            answer = waiting->commitment == expected ? RevealAnswer::pending : RevealAnswer::rejected;
        } else if (denial != state.denied.end()) {
            answer = RevealAnswer::denied;
        } else if (commit != state.unrevealed.end()) {
            // Consumed whatever the answer: a wrong nonce cannot be retried against the same commit.
            Unrevealed consumed = std::move(*commit);
            // Erased only after the move, since erasing destroys the entry that commit points to.
            state.unrevealed.erase(commit);
            if (consumed.commitment != expected) {
                answer = RevealAnswer::rejected;
            } else {
                // Must come before the fields of consumed are moved away, as it still needs the
                // app nonce.
                std::string pairing = pairingID(clientID, publicKey, consumed.appNonce, clientNonce);
                // Auto-allow skips the waiting list and the confirmation code, but not the
                // commitment check above.
                if (state.autoAllow) {
                    state.allowed.push_back(AllowedClient{std::move(consumed.id), std::move(consumed.name),
                                                          std::move(consumed.publicKey), std::move(pairing), now});
                    answer = RevealAnswer::allowed;
                    change = Change::updated;
                } else {
                    std::string code = PairingCrypto::confirmationCode(pairing);
                    PendingRequest request{std::move(consumed.id), std::move(consumed.name),
                                           std::move(consumed.publicKey), std::move(pairing),
                                           std::move(code), now, now.advanced(limits_.pendingLifetime)};
                    // The commitment and app nonce stay beside the request so that commit and
                    // reveal can answer repeats. The wait starts afresh: revealed at 1000 with
                    // pendingLifetime 600, the request lasts until 1600, whatever was left of the
                    // commit's lifetime.
                    state.pending.push_back(
                        Waiting{std::move(request), std::move(consumed.commitment), std::move(consumed.appNonce)});
                    answer = RevealAnswer::pending;
                    change = Change::newRequest;
                }
            }
        }
    }
    // Outside the block on purpose: notify locks mutex_, which is not recursive, so calling it
    // above would deadlock.
    if (change) notify(*change);
    return answer;
}

// Expects the caller to hold the mutex and to report an allowed answer after releasing it.
RedeemAnswer PairingRegistry::redeemLocked(State& state, platform::Instant now, std::string_view clientID,
                                           std::string_view publicKey, std::string_view clientNonce,
                                           std::string_view proof) {
    prune(state, now);
    const auto sameClient = [&](const auto& entry) { return entry.id == clientID && entry.publicKey == publicKey; };
    if (std::any_of(state.denied.begin(), state.denied.end(), sameClient)) return RedeemAnswer::denied();

    // Needs a commit not yet revealed; a client whose reveal already put it in the waiting list
    // gets unknown here.
    const auto commit = findFirst(state.unrevealed, sameClient);
    if (commit == state.unrevealed.end()) return RedeemAnswer::unknown();
    Unrevealed consumed = std::move(*commit);
    // Used up before any check, so rejected and expired answers cost the commit too. Each try at a
    // proof therefore needs a new commit, which counts against maxNewRequests.
    state.unrevealed.erase(commit);

    if (consumed.commitment != PairingCrypto::commitment(clientID, publicKey, clientNonce)) {
        return RedeemAnswer::rejected();
    }
    std::string pairing = pairingID(clientID, publicKey, consumed.appNonce, clientNonce);

    // Every ticket is tried, oldest first, each compared in constant time.
    auto matched = state.tickets.end();
    // The proof does not say which ticket it was made with, so the expected proof is worked out
    // for each ticket until one fits. The pairing id contains this commit's app nonce, which ties
    // the proof to this one handshake.
    for (auto ticket = state.tickets.begin(); ticket != state.tickets.end(); ++ticket) {
        const std::optional<std::string> expected =
            PairingCrypto::ticketProof(helperProofPurpose, ticket->value, pairing);
        if (expected && PairingCrypto::constantTimeEquals(*expected, proof)) {
            matched = ticket;
            break;
        }
    }
    // A wrong proof gets the same answer as a ticket that has expired, been used or been dropped,
    // because the registry cannot tell these apart.
    if (matched == state.tickets.end()) return RedeemAnswer::expired();
    // Made while matched still points to a ticket, which the erase below ends. If it fails, the
    // ticket stays redeemable and no client is allowed.
    std::optional<std::string> appProof = PairingCrypto::ticketProof(appProofPurpose, matched->value, pairing);
    if (!appProof) return RedeemAnswer::expired();

    state.tickets.erase(matched);  // one client per ticket
    state.allowed.push_back(AllowedClient{std::move(consumed.id), std::move(consumed.name),
                                          std::move(consumed.publicKey), std::move(pairing), now});
    return RedeemAnswer::allowed(std::move(*appProof));
}

RedeemAnswer PairingRegistry::redeem(std::string_view clientID, std::string_view publicKey,
                                     std::string_view clientNonce, std::string_view proof, platform::Instant now) {
    // A start value is needed because RedeemAnswer has no default constructor and the answer must
    // outlive the locked block.
    RedeemAnswer answer = RedeemAnswer::unknown();
    {
        const std::lock_guard lock(mutex_);
        answer = redeemLocked(state_, now, clientID, publicKey, clientNonce, proof);
    }
    if (answer.kind() == RedeemAnswer::Kind::allowed) notify(Change::allowedByTicket);
    return answer;
}

// An allowed or waiting client must match in id, key and pairing id, so a pairing id from an
// earlier handshake does not pass. A denial keeps no pairing id and is matched on id and key
// alone.
PairingRegistry::Access PairingRegistry::access(std::string_view clientID, std::string_view publicKey,
                                                std::string_view pairing, platform::Instant now) {
    const std::lock_guard lock(mutex_);
    prune(state_, now);
    const auto all = [&](std::string_view id, std::string_view key, std::string_view pairingID) {
        return id == clientID && key == publicKey && pairingID == pairing;
    };
    for (const AllowedClient& client : state_.allowed) {
        if (all(client.id, client.publicKey, client.pairing)) return Access::allowed;
    }
    for (const Waiting& waiting : state_.pending) {
        if (all(waiting.request.id, waiting.request.publicKey, waiting.request.pairing)) return Access::pending;
    }
    for (const Denied& denial : state_.denied) {
        if (denial.id == clientID && denial.publicKey == publicKey) return Access::denied;
    }
    return Access::unknown;
}

// A client that has only committed does not count as known until its reveal.
bool PairingRegistry::isKnown(std::string_view clientID, platform::Instant now) {
    const std::lock_guard lock(mutex_);
    prune(state_, now);
    const auto hasID = [clientID](const auto& entry) { return entry.id == clientID; };
    return std::any_of(state_.allowed.begin(), state_.allowed.end(), hasID) ||
           std::any_of(state_.pending.begin(), state_.pending.end(),
                       [clientID](const Waiting& waiting) { return waiting.request.id == clientID; }) ||
           std::any_of(state_.denied.begin(), state_.denied.end(), hasID);
}

// Can run beside writers without the lock because the two members it reads are not changed between
// construction and destruction.
std::optional<SessionKey> PairingRegistry::credentials(std::string_view clientID, std::string_view publicKey,
                                                       std::string_view pairing) const {
    return PairingCrypto::sessionKey(privateKey_, publicKey, clientID, publicKey, appPublicKey_, pairing);
}

std::string PairingRegistry::issueTicket(platform::Instant now) {
    std::string ticket = randomToken(ticketBytes);
    const std::lock_guard lock(mutex_);
    prune(state_, now);
    state_.tickets.push_back(Ticket{ticket, now.advanced(limits_.ticketLifetime)});
    // With maxTickets 3, issuing a fourth ticket drops the first. With zero or less, the new
    // ticket is dropped too, and the returned text redeems nothing.
    const std::size_t keep = limits_.maxTickets > 0 ? static_cast<std::size_t>(limits_.maxTickets) : 0;
    if (state_.tickets.size() > keep) {
        state_.tickets.erase(state_.tickets.begin(),
                             state_.tickets.begin() + static_cast<std::ptrdiff_t>(state_.tickets.size() - keep));
    }
    return ticket;
}

// Gives copies in the order of the reveals, so the caller can use them after the lock is gone.
std::vector<PendingRequest> PairingRegistry::pendingRequests(platform::Instant now) {
    const std::lock_guard lock(mutex_);
    prune(state_, now);
    std::vector<PendingRequest> requests;
    requests.reserve(state_.pending.size());
    for (const Waiting& waiting : state_.pending) requests.push_back(waiting.request);
    return requests;
}

// Must not lock here, since pendingRequests takes the mutex itself. Only waiting requests count,
// not commits, denials or tickets; nothing is returned when none wait.
std::optional<platform::Instant> PairingRegistry::nextExpiry(platform::Instant now) {
    std::optional<platform::Instant> earliest;
    for (const PendingRequest& request : pendingRequests(now)) {
        if (!earliest || request.expiresAt < *earliest) earliest = request.expiresAt;
    }
    return earliest;
}

std::vector<AllowedClient> PairingRegistry::allowed() {
    const std::lock_guard lock(mutex_);
    return state_.allowed;
}

// The caller holds the mutex. Pruning first means a request that expires just as the user answers
// is not found, so allow and deny then return false and report nothing.
std::optional<PendingRequest> PairingRegistry::takePending(std::string_view clientID, platform::Instant now) {
    prune(state_, now);
    const auto waiting = findFirst(state_.pending, [clientID](const Waiting& w) { return w.request.id == clientID; });
    if (waiting == state_.pending.end()) return std::nullopt;
    PendingRequest request = std::move(waiting->request);
    state_.pending.erase(waiting);
    return request;
}

bool PairingRegistry::allow(std::string_view clientID, platform::Instant now) {
    {
        const std::lock_guard lock(mutex_);
        std::optional<PendingRequest> request = takePending(clientID, now);
        if (!request) return false;
        // The pairing id carries over unchanged, so the credentials for which access answered
        // pending now get allowed.
        state_.allowed.push_back(AllowedClient{std::move(request->id), std::move(request->name),
                                               std::move(request->publicKey), std::move(request->pairing), now});
    }
    notify(Change::updated);
    return true;
}

bool PairingRegistry::deny(std::string_view clientID, platform::Instant now) {
    {
        const std::lock_guard lock(mutex_);
        std::optional<PendingRequest> request = takePending(clientID, now);
        if (!request) return false;
        // Name and pairing id are dropped: a denial needs only the id, the key and its end.
        state_.denied.push_back(
            Denied{std::move(request->id), std::move(request->publicKey), now.advanced(limits_.denialHold)});
    }
    notify(Change::updated);
    return true;
}

// Touches only the allowed list. Afterwards the id is free to commit again, and the old pairing no
// longer gets allowed from access.
bool PairingRegistry::remove(std::string_view clientID) {
    bool removed = false;
    {
        const std::lock_guard lock(mutex_);
        const std::size_t before = state_.allowed.size();
        eraseWhere(state_.allowed, [clientID](const AllowedClient& client) { return client.id == clientID; });
        removed = state_.allowed.size() != before;
    }
    if (removed) notify(Change::updated);
    return removed;
}

// Allowed clients, denials and the record of recent requests stay, so clearing neither lifts a
// denial nor resets the request limit.
void PairingRegistry::clear() {
    bool hadWaiting = false;
    {
        const std::lock_guard lock(mutex_);
        hadWaiting = !state_.pending.empty();
        state_.pending.clear();
        state_.unrevealed.clear();
        state_.tickets.clear();
    }
    if (hadWaiting) notify(Change::updated);
}

// A notify that has already copied the old callback may still run it after this returns, so what
// that callback uses must live long enough.
void PairingRegistry::setOnChange(OnChange onChange) {
    const std::lock_guard lock(mutex_);
    state_.onChange = std::move(onChange);
}

// Affects later reveals only; requests already waiting still need allow or deny.
void PairingRegistry::setAutoAllow(bool autoAllow) {
    const std::lock_guard lock(mutex_);
    state_.autoAllow = autoAllow;
}

void PairingRegistry::notify(Change change) {
    OnChange callback;
    {
        const std::lock_guard lock(mutex_);
        // Copied so that it can run without the lock: the callback may then call the registry or
        // even replace itself. Calls from different threads may overlap or arrive out of order.
        callback = state_.onChange;
    }
    if (callback) callback(change);
}

}  // namespace voxwell::mcp
