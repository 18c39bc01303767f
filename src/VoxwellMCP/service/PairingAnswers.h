// The answers of the pairing registry to the loopback endpoint, and the changes it reports to the
// app. Plain values: any thread may use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace voxwell::mcp {

/// The answer to a commit: reveal carries the app nonce the helper's reveal must follow.
class CommitAnswer {
public:
    enum class Kind { reveal, denied, busy, conflict };

    static CommitAnswer reveal(std::string appNonce) { return CommitAnswer(Kind::reveal, std::move(appNonce)); }
    static CommitAnswer denied() { return CommitAnswer(Kind::denied, {}); }
    static CommitAnswer busy() { return CommitAnswer(Kind::busy, {}); }
    static CommitAnswer conflict() { return CommitAnswer(Kind::conflict, {}); }

    Kind kind() const { return kind_; }
    /// The app nonce of `reveal`; empty otherwise.
    const std::string& appNonce() const { return appNonce_; }

    friend bool operator==(const CommitAnswer&, const CommitAnswer&) = default;

private:
    CommitAnswer(Kind kind, std::string appNonce) : kind_(kind), appNonce_(std::move(appNonce)) {}
    Kind kind_;
    std::string appNonce_;
};

enum class RevealAnswer { pending, allowed, denied, rejected, unknown };
std::string_view rawValue(RevealAnswer answer);
std::optional<RevealAnswer> parseRevealAnswer(std::string_view text);

/// The answer to a ticket redemption: allowed carries the app's proof over the ticket.
class RedeemAnswer {
public:
    enum class Kind { allowed, expired, denied, rejected, unknown };

    static RedeemAnswer allowed(std::string proof) { return RedeemAnswer(Kind::allowed, std::move(proof)); }
    static RedeemAnswer expired() { return RedeemAnswer(Kind::expired, {}); }
    static RedeemAnswer denied() { return RedeemAnswer(Kind::denied, {}); }
    static RedeemAnswer rejected() { return RedeemAnswer(Kind::rejected, {}); }
    static RedeemAnswer unknown() { return RedeemAnswer(Kind::unknown, {}); }

    Kind kind() const { return kind_; }
    /// The app's proof of `allowed`; empty otherwise.
    const std::string& proof() const { return proof_; }

    friend bool operator==(const RedeemAnswer&, const RedeemAnswer&) = default;

private:
    RedeemAnswer(Kind kind, std::string proof) : kind_(kind), proof_(std::move(proof)) {}
    Kind kind_;
    std::string proof_;
};

/// Whether a client may call /mcp with the pairing it signs with.
enum class PairingAccess { allowed, pending, denied, unknown };
std::string_view rawValue(PairingAccess access);
std::optional<PairingAccess> parsePairingAccess(std::string_view text);

/// What the registry reports after an operation: a new request for the user, or a change after
/// which the allowed list may differ (the app saves it then).
enum class PairingChange { newRequest, updated, allowedByTicket };

}  // namespace voxwell::mcp
