// A scripted stand-in for the desktop app's loopback service, built from the project's own
// pairing crypto and message authentication in the app's role: it pairs (by the user's click or
// by a setup ticket), checks signed requests and signs its replies, or answers a scripted fault.
// Its server threads answer; the test thread scripts it between requests.
#pragma once

#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Instant.h"
#include "support/ScriptedHTTPServer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace voxwell::test {

// Each request enters through answer(), which holds mutex_ until the reply is built, so a change
// scripted by the test falls between two replies and not inside one. Pairing takes two POST /pair
// requests: the commit stores a commitment and hands out the app's nonce, and the reveal is
// checked against them and creates the Client with its session key. POST /mcp then looks that
// Client up to verify the request and sign the answer.
class FakeApp {
public:
    enum class Verdict { pending, allowed, denied };
    // Faults act on POST /mcp alone; pairing ignores them. The ones from unauthorized to hang
    // answer unsigned before the request is checked. badMAC, oversized and emptyBody need a
    // request that passes the check first, and the last two also need an allowed client and a
    // message with an id.
    enum class Fault { none, badMAC, oversized, emptyBody, unauthorized, unknownClient, notServing, serverError, hang };
    enum class TicketAnswer { accept, expired, wrongProof };

    // Stored under the client id once a reveal has been accepted. The pairing value names this one
    // exchange, and key verifies the client's requests as well as signing the replies to it.
    struct Client {
        std::string publicKey;
        std::string pairing;
        mcp::SessionKey key{};
        Verdict verdict = Verdict::pending;
    };

    // The responder is installed last, once the keys and the signed port are set, because a
    // request may arrive on a server thread as soon as it is in place.
    FakeApp() : appKey_(mcp::PairingCrypto::newPrivateKey()) {
        appPublicKey_ = *mcp::PairingCrypto::derivedPublicKey(appKey_);
        signedPort_ = server_.port();
        server_.setResponder([this](const ReceivedRequest& request) { return answer(request); });
    }

    std::uint16_t port() const { return server_.port(); }
    ScriptedHTTPServer& server() { return server_; }

    /// The answer to a reveal without a ticket.
    void setRevealVerdict(Verdict verdict) { locked([&] { revealVerdict_ = verdict; }); }
    /// Every known client gets this verdict.
    void decideAll(Verdict verdict) {
        locked([&] {
            for (auto& [id, client] : clients_) client.verdict = verdict;
        });
    }
    void setFault(Fault fault) { locked([&] { fault_ = fault; }); }
    // One ticket is held at a time: a new one replaces the last together with its scripted answer.
    void setTicket(std::string ticket, TicketAnswer answer = TicketAnswer::accept) {
        locked([&] {
            ticket_ = std::move(ticket);
            ticketAnswer_ = answer;
        });
    }
    /// The port requests are signed for, when the helper reaches this app through another one.
    void setSignedPort(std::uint16_t port) { locked([&] { signedPort_ = port; }); }
    void forget() { locked([&] { clients_.clear(); }); }

    // Returns a copy made under the lock, so the test can look through it while server threads go
    // on changing the original.
    std::map<std::string, Client> clients() const {
        std::lock_guard lock(mutex_);
        return clients_;
    }
    // Commits and reveals both count, so one complete pairing adds 2.
    std::size_t pairRequests() const {
        std::size_t count = 0;
        for (const auto& request : server_.requests())
            if (request.requestLine.starts_with("POST /pair ")) ++count;
        return count;
    }
    // The code is computed from the stored pairing, so it stays the same until the client pairs
    // anew. An unknown id makes at() throw std::out_of_range.
    std::string confirmationCodeOf(const std::string& clientID) const {
        std::lock_guard lock(mutex_);
        return mcp::PairingCrypto::confirmationCode(clients_.at(clientID).pairing);
    }

private:
    // The mutex is not recursive: a change passed in here must not call clients() or another
    // method that locks.
    template <typename F>
    void locked(F&& change) {
        std::lock_guard lock(mutex_);
        change();
    }

    static ScriptedReply json(int status, const mcp::JSONValue& body) {
        return ScriptedReply::withStatus(status, body.encoded());
    }

    ScriptedReply answer(const ReceivedRequest& request) {
        std::lock_guard lock(mutex_);
        // An exception from a handler, such as commits_.at() throws for a reveal that had no
        // commit, ends in the same 400 as an unknown path.
        try {
            if (request.requestLine.starts_with("POST /pair ")) return pair(mcp::JSONValue::parse(request.body));
            if (request.requestLine.starts_with("POST /mcp ")) return mcp(request);
        } catch (const std::exception&) {
        }
        return ScriptedReply::withStatus(400);
    }

    ScriptedReply pair(const mcp::JSONValue& body) {
        using mcp::JSONValue;
        const std::string clientID(*body.member("client_id")->stringValue());
        const std::string clientKey(*body.member("client_key")->stringValue());
        // The presence of "commit" tells the first step from the second. No Client exists yet
        // after this step, and a repeated commit replaces the commitment and nonce stored for that
        // id.
        if (const JSONValue* commit = body.member("commit")) {
            const std::string nonce = mcp::randomToken(16);
            commits_[clientID] = {std::string(*commit->stringValue()), nonce};
            return json(200, JSONValue::object({{"v", 2}, {"status", "reveal"}, {"app_key", appPublicKey_},
                                                {"app_nonce", nonce}}));
        }
        const std::string clientNonce(*body.member("reveal")->stringValue());
        const auto& [commitment, appNonce] = commits_.at(clientID);
        // The client fixed its nonce before it saw the app's. Recomputing the commitment from the
        // revealed nonce proves it was not changed since; on a mismatch nothing is stored.
        if (mcp::PairingCrypto::commitment(clientID, clientKey, clientNonce) != commitment) {
            return ScriptedReply::withStatus(409);
        }
        Client client;
        client.publicKey = clientKey;
        // Both public keys and both nonces go into the pairing id, so pairing again with fresh
        // nonces gives a new id, and requests naming the old one are then refused as unknown.
        client.pairing = mcp::PairingCrypto::pairingID(clientID, clientKey, appPublicKey_, appNonce, clientNonce);
        client.key = *mcp::PairingCrypto::sessionKey(appKey_, clientKey, clientID, clientKey, appPublicKey_,
                                                     client.pairing);
        if (const JSONValue* proof = body.member("ticket")) {
            // An absent or already redeemed ticket gets the same answer as one scripted as
            // expired. The client is not stored in either case.
            if (!ticket_ || ticketAnswer_ == TicketAnswer::expired) {
                return json(200, JSONValue::object({{"v", 2}, {"status", "expired"}}));
            }
            // The proof covers the pairing as well as the ticket, so one made for another exchange
            // does not match. A mismatch leaves the ticket unspent.
            if (*proof->stringValue() != *mcp::PairingCrypto::helperTicketProof(*ticket_, client.pairing)) {
                return ScriptedReply::withStatus(400);
            }
            std::string answer = *mcp::PairingCrypto::appTicketProof(*ticket_, client.pairing);
            // Swapping the first character guarantees a difference: 'A' becomes 'B', and
            // everything else becomes 'A'. The client is still recorded as allowed here, so it is
            // up to the helper to notice the bad proof.
            if (ticketAnswer_ == TicketAnswer::wrongProof) answer[0] = answer[0] == 'A' ? 'B' : 'A';
            client.verdict = Verdict::allowed;
            clients_[clientID] = client;
            ticket_.reset();  // one use
            return json(200, JSONValue::object({{"v", 2}, {"status", "allowed"}, {"proof", answer}}));
        }
        // The verdict is copied at the reveal. A later setRevealVerdict() leaves this client as it
        // is; decideAll() is what changes it.
        client.verdict = revealVerdict_;
        clients_[clientID] = client;
        // Indexed by the numeric value of Verdict, so the order must follow the enum: pending 0,
        // allowed 1, denied 2.
        static const char* const names[] = {"pending", "allowed", "denied"};
        return json(200, JSONValue::object({{"v", 2}, {"status", names[int(revealVerdict_)]}}));
    }

    ScriptedReply mcp(const ReceivedRequest& request) {
        switch (fault_) {
        case Fault::unauthorized: return ScriptedReply::withStatus(401);
        case Fault::unknownClient: {
            auto reply = ScriptedReply::withStatus(401);
            reply.headers.push_back({"X-Voxwell-Pairing", "unknown"});
            return reply;
        }
        case Fault::notServing: return ScriptedReply::withStatus(503);
        case Fault::serverError: return ScriptedReply::withStatus(500);
        case Fault::hang: {
            auto reply = ScriptedReply::withStatus(500);
            // The delay travels in the reply. Sleeping here instead would hold mutex_ and block
            // the test's setters.
            reply.delay = std::chrono::seconds(60);
            return reply;
        }
        default: break;
        }
        const auto authorization = request.header("Authorization");
        const auto fields = mcp::MessageAuth::parseAuthorization(
            authorization ? std::optional<std::string_view>(*authorization) : std::nullopt);
        const auto client = fields ? clients_.find(fields->client) : clients_.end();
        // The end() test must come first: without a readable Authorization header the iterator is
        // end() and fields is empty, so it may not be dereferenced.
        if (client == clients_.end() || client->second.pairing != fields->pairing) {
            auto reply = ScriptedReply::withStatus(401);
            reply.headers.push_back({"X-Voxwell-Pairing", "unknown"});
            return reply;
        }
        const auto& key = client->second.key;
        // The port is part of what is verified, so a request signed for a port other than
        // signedPort_ does not pass. That failure is a plain 401, without the header that marks an
        // unknown pairing.
        const auto verified = mcp::MessageAuth::verify(*fields, request.body, signedPort_, key,
                                                       platform::Instant::now(), std::nullopt);
        if (!std::holds_alternative<mcp::MessageAuth::Verified>(verified)) return ScriptedReply::withStatus(401);

        int status = 200;
        std::string body;
        if (client->second.verdict != Verdict::allowed) {
            status = 403;
            body = client->second.verdict == Verdict::pending ? R"({"pairing":"pending"})" : R"({"pairing":"denied"})";
        } else {
            const auto message = mcp::JSONValue::parse(request.body);
            const mcp::JSONValue* id = message.member("id");
            // A message without an id is a notification and gets an empty 202, also while
            // emptyBody or oversized is set.
            if (!id) {
                status = 202;
            } else if (fault_ == Fault::emptyBody) {
                body.clear();  // a signed 200 that says nothing
            } else if (fault_ == Fault::oversized) {
                // The padding alone is 2 MiB, so the whole body is a little larger. It is
                // well-formed and correctly signed, which leaves its size as the one thing to
                // object to.
                body = R"({"id":)" + id->encoded() + R"(,"jsonrpc":"2.0","result":{"pad":")" +
                       std::string(2'097'152, 'x') + R"("}})";
            } else {
                body = R"({"id":)" + id->encoded() +
                       R"(,"jsonrpc":"2.0","result":{"content":[{"text":"from the app","type":"text"}]}})";
            }
        }
        auto reply = ScriptedReply::withStatus(status, body);
        // The MAC covers the status, the body and the request's nonce, which ties the reply to
        // this one request. Pending and denied answers are signed in the same way.
        std::string mac = mcp::MessageAuth::responseMAC(status, body, fields->nonce, key);
        if (fault_ == Fault::badMAC) mac[0] = mac[0] == 'A' ? 'B' : 'A';
        reply.headers.push_back({std::string(mcp::MessageAuth::macHeader), mac});
        return reply;
    }

    const std::string appKey_;
    std::string appPublicKey_;

    // Guards the members from here down to clients_. The two keys above are set during
    // construction and only read after that.
    mutable std::mutex mutex_;
    std::uint16_t signedPort_ = 0;
    Verdict revealVerdict_ = Verdict::pending;
    Fault fault_ = Fault::none;
    std::optional<std::string> ticket_;
    TicketAnswer ticketAnswer_ = TicketAnswer::accept;
    std::map<std::string, std::pair<std::string, std::string>> commits_;  // commitment, app nonce
    std::map<std::string, Client> clients_;
    // Last: its threads call answer(), so it stops before the state above goes away.
    ScriptedHTTPServer server_;
};

}  // namespace voxwell::test
