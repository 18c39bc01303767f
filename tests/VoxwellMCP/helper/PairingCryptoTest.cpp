/*
 * Checks the pairing computations against answers from an independent implementation, then with
 * broken input and with fresh random keys. The values build on each other: keys and nonces give
 * the pairing id, and from that come the confirmation code, the ticket proofs and, together with
 * the key exchange, the session key. Both ends must reach the same session key from opposite
 * private keys. Most functions take base64url text, so many cases are about which spellings of a
 * token are accepted.
 */
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/ProtocolLabels.h"
#include "VoxwellMCP/helper/RandomToken.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::mcp {
namespace {

// Known answers, computed once outside the project with python3 (hashlib, hmac, base64 and the
// `cryptography` package's X25519PrivateKey and HKDF) over the labels in ProtocolLabels.h:
//   helper key = RFC 7748 §6.1 Alice, app key = Bob; client id = base64url(bytes 0..15),
//   client nonce = bytes 16..31, app nonce = bytes 32..47, ticket = bytes 64..95.
//   commitment = b64(sha256(commitLabel + "\n".join([id, helperPub, clientNonce])))
//   pairing    = b64(sha256(transcriptLabel + "\n".join([id, helperPub, appPub, appNonce, clientNonce])))
//   key        = HKDF(SHA256, 32, salt=saltLabel, info=keyLabel + "\n".join([id, helperPub, appPub, pairing]))
//                .derive(alice.exchange(bob.public_key()))
//   code       = "%06d" % (int.from_bytes(sha256(codeLabel + pairing)[:8], "big") % 1000000), split 3+3
//   proof      = b64(hmac(b64decode(ticket), ticketLabel + purpose + "\n" + pairing, sha256))
constexpr const char* helperPrivate = "dwdtCnMYpX08FsFyUbJmRd9ML4frwJkqsXf7pR25LCo";
constexpr const char* helperPublic = "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo";
constexpr const char* appPrivate = "XasIfmJKikt54X-Lg4AO5m87sSkmGLb9HC-LJ_-I4Os";
constexpr const char* appPublic = "3p7bfXt9wbTTW2HC7OQ1Nz-DQ8hbeGdNrfx-FG-IK08";
constexpr const char* clientID = "AAECAwQFBgcICQoLDA0ODw";
constexpr const char* clientNonce = "EBESExQVFhcYGRobHB0eHw";
constexpr const char* appNonce = "ICEiIyQlJicoKSorLC0uLw";
constexpr const char* ticket = "QEFCQ0RFRkdISUpLTE1OT1BRUlNUVVZXWFlaW1xdXl8";
constexpr const char* expectedCommitment = "IAz4InqHD-O9QrbZTIux8JfBnydwHP-W15pzN4UZVXg";
constexpr const char* expectedPairing = "ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g";
// The same 32 bytes as the key array in MessageAuthTest.cpp, which also uses this client id,
// helper public key and pairing id. Change them together.
constexpr const char* expectedSessionKeyHex = "33a0c012f7bd9ccf4e882e64deee81291fa12206e615be5c62ee080126707ce5";
constexpr const char* expectedHelperProof = "HzMVXVYcKmRXRJvLFpddg5DyjtZUMNJ9CupvHTbLvCk";
constexpr const char* expectedAppProof = "BWf9SIg8e6sq79fTDB9KS57TFtgCZpuOP7X7GLy2Fqw";

// Writes two digits for each byte, high half first: 0xa0 gives 10 and 0, so "a0".
std::string hex(const SessionKey& key) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (auto byte : key) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// True for empty text as well, so callers test the length separately.
bool isAlphabet(const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
           std::string::npos;
}

TEST(PairingCrypto, KnownAnswers) {
    EXPECT_EQ(PairingCrypto::derivedPublicKey(helperPrivate), helperPublic);
    EXPECT_EQ(PairingCrypto::derivedPublicKey(appPrivate), appPublic);
    // python3: b64(hashlib.sha256(b"abc").digest())
    EXPECT_EQ(PairingCrypto::digest("abc"), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
    EXPECT_EQ(PairingCrypto::commitment(clientID, helperPublic, clientNonce), expectedCommitment);
    // The app nonce comes before the client nonce. Both are strings of 22 characters, so the
    // compiler would not notice a swap, but this known answer does.
    EXPECT_EQ(PairingCrypto::pairingID(clientID, helperPublic, appPublic, appNonce, clientNonce), expectedPairing);
    EXPECT_EQ(PairingCrypto::confirmationCode(expectedPairing), "749 372");
    EXPECT_EQ(PairingCrypto::helperTicketProof(ticket, expectedPairing), expectedHelperProof);
    EXPECT_EQ(PairingCrypto::appTicketProof(ticket, expectedPairing), expectedAppProof);
    // "ticket" is the purpose text behind the helper's proof.
    EXPECT_EQ(PairingCrypto::ticketProof("ticket", ticket, expectedPairing), expectedHelperProof);
}

// Each end passes its own private key and the other end's public key. The last four arguments are
// the same on both sides, in the same order, because they go into the derivation.
TEST(PairingCrypto, BothEndsDeriveTheKnownSessionKey) {
    const auto helperSide =
        PairingCrypto::sessionKey(helperPrivate, appPublic, clientID, helperPublic, appPublic, expectedPairing);
    const auto appSide =
        PairingCrypto::sessionKey(appPrivate, helperPublic, clientID, helperPublic, appPublic, expectedPairing);
    // Stops the test here if a key is absent, since the next lines dereference both.
    ASSERT_TRUE(helperSide && appSide);
    EXPECT_EQ(hex(*helperSide), expectedSessionKeyHex);
    EXPECT_EQ(*helperSide, *appSide);
}

TEST(PairingCrypto, SessionKeyIsAbsentForEveryBrokenInput) {
    // With this peer key X25519 gives an all-zero secret whatever the private key is, so no
    // session key may come of it.
    const std::string zeroKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";  // 32 zero bytes: small order
    std::string nonCanonicalPairing = expectedPairing;
    // 'g' has the value 32 and 'h' 33. In a token of 43 characters the two lowest bits of the last
    // one carry no data and must be zero.
    nonCanonicalPairing.back() = 'h';  // 'g' is canonical; 'h' sets a spare bit
    // Cutting one character before adding '=' keeps the length at 22, so the alphabet has to be
    // checked, not only the size.
    const std::string idWithPadding = std::string(clientID).substr(0, 21) + "=";
    // `peer` goes into the key exchange, while `clientKey` and `appKey` are the public keys named
    // in the derivation. Keeping them apart lets one row break a single argument and leave the
    // rest valid.
    struct Case {
        const char* what;
        std::string privateKey, peer, client, clientKey, appKey, pairing;
    } cases[] = {
        {"all-zero shared secret", helperPrivate, zeroKey, clientID, helperPublic, appPublic, expectedPairing},
        {"pairing with a spare bit set", helperPrivate, appPublic, clientID, helperPublic, appPublic,
         nonCanonicalPairing},
        {"client id holding '='", helperPrivate, appPublic, idWithPadding, helperPublic, appPublic, expectedPairing},
        {"short private key", std::string(helperPrivate).substr(1), appPublic, clientID, helperPublic, appPublic,
         expectedPairing},
        {"peer key with '+'", helperPrivate, "3p7bfXt9wbTTW2HC7OQ1Nz+DQ8hbeGdNrfx-FG-IK08", clientID, helperPublic,
         appPublic, expectedPairing},
        {"client key malformed", helperPrivate, appPublic, clientID, "x", appPublic, expectedPairing},
        {"app key malformed", helperPrivate, appPublic, clientID, helperPublic, "", expectedPairing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PairingCrypto::sessionKey(c.privateKey, c.peer, c.client, c.clientKey, c.appKey, c.pairing));
    }
}

TEST(PairingCrypto, LongTokenChecks) {
    const std::string canonical = expectedPairing;  // ends in 'g'
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"canonical", canonical, true},
        {"last character with spare bits", canonical.substr(0, 42) + "h", false},
        {"the same with last character A", canonical.substr(0, 42) + "A", true},
        {"44 characters ending in '='", canonical + "=", false},
        {"42 characters", canonical.substr(0, 42), false},
        {"holding '+'", "+" + canonical.substr(1), false},
        {"holding '/'", "/" + canonical.substr(1), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four functions must agree on each text: the token check, the public key check, and the
        // proof with the text first as ticket and then as pairing id.
        EXPECT_EQ(PairingCrypto::isValidLongToken(c.text), c.valid);
        EXPECT_EQ(PairingCrypto::isValidPublicKey(c.text), c.valid);
        EXPECT_EQ(PairingCrypto::ticketProof("ticket", c.text, expectedPairing).has_value(), c.valid);
        EXPECT_EQ(PairingCrypto::ticketProof("ticket", ticket, c.text).has_value(), c.valid);
    }
    // Every one of the 16 characters whose two low bits are clear ends a canonical token.
    for (char last : std::string("AEIMQUYcgkosw048")) {
        // For example 'E' has the value 4, binary 000100, so its two spare bits are zero.
        EXPECT_TRUE(PairingCrypto::isValidLongToken(canonical.substr(0, 42) + last)) << last;
    }
}

TEST(PairingCrypto, PrivateKeyIgnoresSpareBitsButPublicKeyDoesNot) {
    std::string spare = helperPrivate;  // ends in 'o' (value 40); 'p' is 41
    // The changed bit is a spare one, so the text still decodes to the same 32 bytes and must give
    // the same public key. As a public key the same text is refused.
    spare.back() = 'p';
    EXPECT_TRUE(PairingCrypto::privateKey(spare));
    EXPECT_EQ(PairingCrypto::derivedPublicKey(spare), helperPublic);
    EXPECT_FALSE(PairingCrypto::publicKey(spare));
    // One more character makes 44, which is 33 bytes and too long for a key.
    EXPECT_FALSE(PairingCrypto::derivedPublicKey(std::string(helperPrivate) + "A"));
}

// A short token has exactly 22 characters from the base64url alphabet. The bad rows are one
// character short, one too long, or 22 long with a last byte outside the alphabet, among them one
// above 0x7F.
TEST(PairingCrypto, ShortTokenChecks) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"AAECAwQFBgcICQoLDA0ODw", true},
        {"AAECAwQFBgcICQoLDA0OD_", true},  // spare bits of the last character are not tested
        {"AAECAwQFBgcICQoLDA0OD", false},
        {"AAECAwQFBgcICQoLDA0ODwA", false},
        {"AAECAwQFBgcICQoLDA0OD=", false},
        {"AAECAwQFBgcICQoLDA0OD+", false},
        {"AAECAwQFBgcICQoLDA0OD\xC3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PairingCrypto::isValidShortToken(c.text), c.valid);
    }
}

TEST(PairingCrypto, ConfirmationCodeKeepsLeadingZeros) {
    // python3: "%06d" % (int.from_bytes(sha256(codeLabel + b"pairing-607")[:8], "big") % 1000000)
    EXPECT_EQ(PairingCrypto::confirmationCode("pairing-607"), "000 248");
    // The text is hashed as it is, so even an empty string or one that is no pairing id gives a
    // code of the same shape.
    for (const char* pairing : {"", "x", expectedPairing}) {
        const std::string code = PairingCrypto::confirmationCode(pairing);
        // Stops before the index below could reach past the end of a shorter code.
        ASSERT_EQ(code.size(), 7u);
        EXPECT_EQ(code[3], ' ');
    }
}

TEST(PairingCrypto, ProofPurposesGiveDifferentProofs) {
    // Ticket and pairing id are equal here, so only the purpose text separates the two proofs. One
    // end's proof therefore cannot stand in for the other's.
    EXPECT_NE(PairingCrypto::helperTicketProof(ticket, expectedPairing),
              PairingCrypto::appTicketProof(ticket, expectedPairing));
    EXPECT_EQ(PairingCrypto::ticketProof(appProofPurpose, ticket, expectedPairing), expectedAppProof);
}

// Covers the answers only, not the time taken: equal text, a prefix of the other text, a
// difference in the last character, and one empty side.
TEST(PairingCrypto, ConstantTimeEquals) {
    EXPECT_TRUE(PairingCrypto::constantTimeEquals("", ""));
    EXPECT_TRUE(PairingCrypto::constantTimeEquals(expectedHelperProof, expectedHelperProof));
    EXPECT_FALSE(PairingCrypto::constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(PairingCrypto::constantTimeEquals("abcd", "abce"));
    EXPECT_FALSE(PairingCrypto::constantTimeEquals("", "a"));
}

TEST(PairingCrypto, FreshKeysAndTokens) {
    EXPECT_EQ(randomToken(0), "");
    for (std::size_t count : {16u, 32u}) {
        const std::string token = randomToken(count);
        // Each character holds 6 bits, rounded up: 128 bits need 22 characters and 256 bits need
        // 43.
        EXPECT_EQ(token.size(), count == 16 ? 22u : 43u);
        EXPECT_TRUE(isAlphabet(token));
    }
    // Two equal draws of 16 random bytes have a chance of 1 in 2^128, so a failure here points to
    // the random source.
    EXPECT_NE(randomToken(16), randomToken(16));
    EXPECT_TRUE(PairingCrypto::isValidShortToken(randomToken(16)));
    EXPECT_TRUE(PairingCrypto::isValidLongToken(PairingCrypto::newTicket()));

    const std::string helper = PairingCrypto::newPrivateKey();
    const std::string app = PairingCrypto::newPrivateKey();
    ASSERT_TRUE(PairingCrypto::privateKey(helper));
    EXPECT_NE(helper, app);
    const auto helperPub = PairingCrypto::derivedPublicKey(helper);
    const auto appPub = PairingCrypto::derivedPublicKey(app);
    // Both public keys are dereferenced from here on, so a missing one ends the test.
    ASSERT_TRUE(helperPub && appPub);
    EXPECT_TRUE(PairingCrypto::isValidPublicKey(*helperPub));
    const std::string pairing = PairingCrypto::pairingID(clientID, *helperPub, *appPub, appNonce, clientNonce);
    // Random keys have no known answer, so the two ends are compared with each other.
    EXPECT_EQ(PairingCrypto::sessionKey(helper, *appPub, clientID, *helperPub, *appPub, pairing),
              PairingCrypto::sessionKey(app, *helperPub, clientID, *helperPub, *appPub, pairing));
}

}  // namespace
}  // namespace voxwell::mcp
