/*
 * Pins hashing, MACs, key derivation, key agreement, random numbers and comparison to known
 * answers and to the inputs they must refuse. Small helpers build the byte strings: fromHex for
 * published values, repeated and counting for regular patterns, asVector to make fixed-size
 * results comparable with them. Table-driven tests name the current row through SCOPED_TRACE, so a
 * failure says which case broke. Fresh keys and random bytes have no known answer, so their tests
 * check relations between results instead.
 */
#include "platform/Crypto.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace voxwell::platform {
namespace {

// Reads two digits per byte, so "0b14" gives 0x0b, 0x14. An odd last digit is dropped without
// notice, and a pair such as "zz" makes std::stoi throw.
Bytes fromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

Bytes repeated(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

// The end is excluded: counting(0xf0, 0xfa) gives ten bytes, 0xf0 to 0xf9. The bounds are int
// because the end 0x100, needed to include 0xff, does not fit in a byte.
Bytes counting(int from, int to) {
    Bytes out;
    for (int b = from; b < to; ++b) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// std::array and std::vector cannot be compared with ==, so fixed-size digests and keys are copied
// into Bytes first.
template <std::size_t N>
Bytes asVector(const std::array<std::uint8_t, N>& a) { return Bytes(a.begin(), a.end()); }

// Expected digests and tags: python3 hashlib.sha256(...).hexdigest() and
// hmac.new(key, data, hashlib.sha256).hexdigest(); the HMAC cases are RFC 4231 cases 1-4, 6, 7
// followed by two empty-key cases.
TEST(CryptoTest, SHA256KnownAnswers) {
    EXPECT_EQ(asVector(sha256(asBytes("abc"))),
              fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(asVector(sha256(asBytes(""))),
              fromHex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(CryptoTest, HMACSHA256KnownAnswers) {
    struct Case {
        const char* name;
        Bytes key;
        Bytes data;
        const char* tag;
    };
    const std::vector<Case> cases = {
        {"rfc4231-1", repeated(0x0b, 20), toBytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"rfc4231-2", toBytes("Jefe"), toBytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"rfc4231-3", repeated(0xaa, 20), repeated(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"rfc4231-4", counting(1, 26), repeated(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"rfc4231-6", repeated(0xaa, 131), toBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"rfc4231-7", repeated(0xaa, 131),
         toBytes("This is a test using a larger than block-size key and a larger than block-size data. The key "
                 "needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {"empty key and data", {}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        {"empty key", {}, toBytes("abc"), "fd7adb152c05ef80dccf50a1fa4c05d5a3ec6da95575fc312ae7c5d091836351"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes expected = fromHex(c.tag);
        EXPECT_EQ(hmacSHA256(c.key, c.data), expected);
        // The same MAC over the data cut into parts, an empty part among them.
        const ByteView data(c.data);
        // "Hi There" has 8 bytes, so the cut falls at 2 and the parts hold 2, 0 and 6 bytes. With
        // empty data all three parts are empty.
        const std::size_t cut = data.size() / 3;
        EXPECT_EQ(hmacSHA256(c.key, {data.first(cut), ByteView{}, data.subspan(cut)}), expected);
        EXPECT_TRUE(isValidHMACSHA256(c.key, {data}, expected));
        Bytes wrong = expected;
        // One flipped bit in the last byte catches a check that stops before the end.
        wrong.back() ^= 1;
        EXPECT_FALSE(isValidHMACSHA256(c.key, {data}, wrong));
        // A correct but shortened tag must fail too, so a check that compares only the bytes it
        // was given would be caught here.
        EXPECT_FALSE(isValidHMACSHA256(c.key, {data}, ByteView(expected).first(31)));
    }
}

// RFC 5869 test cases 1-3 (checked with python3 cryptography's HKDF).
TEST(CryptoTest, HKDFSHA256KnownAnswers) {
    struct Case {
        const char* name;
        Bytes ikm, salt, info;
        std::size_t length;
        const char* okm;
    };
    // SHA-256 yields 32 bytes per block, so 42 bytes take two blocks and 82 take three, the last
    // cut to 18. That covers both the chaining of blocks and the cut.
    const std::vector<Case> cases = {
        {"rfc5869-1", repeated(0x0b, 22), counting(0x00, 0x0d), counting(0xf0, 0xfa), 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"rfc5869-2", counting(0x00, 0x50), counting(0x60, 0xb0), counting(0xb0, 0x100), 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f"
         "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {"rfc5869-3 (empty salt and info)", repeated(0x0b, 22), {}, {}, 42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hkdfSHA256(c.ikm, c.salt, c.info, c.length), fromHex(c.okm));
    }
    EXPECT_TRUE(hkdfSHA256(repeated(1, 32), {}, {}, 0).empty());
    // HKDF numbers its blocks with one byte starting at 1, so 255 blocks of 32 bytes, 8160 in all,
    // is the longest output.
    EXPECT_EQ(hkdfSHA256(repeated(1, 32), {}, {}, 255 * 32).size(), 255u * 32u);
}

TEST(CryptoTest, HKDFRefusesOverlongOutput) {
    // One byte past the limit must end the process. The death test runs the call in a child
    // process and looks for 8160 in what it writes to stderr.
    EXPECT_DEATH(hkdfSHA256(repeated(1, 32), {}, {}, 255 * 32 + 1), "8160");
}

// RFC 7748 section 6.1 (public keys and secret re-derived with python3 cryptography's X25519).
TEST(CryptoTest, X25519KnownAnswers) {
    const Bytes alicePrivate = fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const Bytes bobPrivate = fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    const Bytes alicePublic = fromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    const Bytes bobPublic = fromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const Bytes shared = fromHex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

    EXPECT_EQ(asVector(x25519PublicKey(alicePrivate).value()), alicePublic);
    EXPECT_EQ(asVector(x25519PublicKey(bobPrivate).value()), bobPublic);
    // Each side combines its own private key with the other's public key, and both must reach the
    // same secret.
    EXPECT_EQ(x25519SharedSecret(alicePrivate, bobPublic), shared);
    EXPECT_EQ(x25519SharedSecret(bobPrivate, alicePublic), shared);
}

TEST(CryptoTest, X25519RefusesBadInput) {
    // A valid pair fills the half of each row that is not under test, so the refusal can only come
    // from the other half.
    const X25519KeyPair pair = generateX25519();
    const Bytes privateKey(pair.privateKey.begin(), pair.privateKey.end());
    struct Case {
        const char* name;
        Bytes privateKey, peer;
    };
    const std::vector<Case> cases = {
        {"short private key", Bytes(31, 1), Bytes(pair.publicKey.begin(), pair.publicKey.end())},
        {"long peer key", privateKey, Bytes(33, 9)},
        {"empty peer key", privateKey, {}},
        // Small-order points give an all-zero secret: the zero point and the point of order 8.
        {"zero point", privateKey, Bytes(32, 0)},
        {"order-8 point", privateKey, fromHex("e0e6f96c85db249d9f3abe1e0ab5503646639fc15e486abbdafef1641553875e")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(x25519SharedSecret(c.privateKey, c.peer), std::nullopt);
    }
    EXPECT_EQ(x25519PublicKey(Bytes(16, 1)), std::nullopt);
}

TEST(CryptoTest, GeneratedKeyPairsAgree) {
    const X25519KeyPair a = generateX25519();
    const X25519KeyPair b = generateX25519();
    EXPECT_NE(a.privateKey, b.privateKey);
    EXPECT_EQ(x25519PublicKey(a.privateKey), a.publicKey);
    const std::optional<Bytes> ab = x25519SharedSecret(a.privateKey, b.publicKey);
    // Without this stop, two refused agreements would compare equal below as two empty optionals
    // and the test would pass.
    ASSERT_TRUE(ab.has_value());
    EXPECT_EQ(ab, x25519SharedSecret(b.privateKey, a.publicKey));
}

TEST(CryptoTest, RandomBytes) {
    EXPECT_TRUE(randomBytes(0).empty());
    std::set<Bytes> seen;
    for (int i = 0; i < 8; ++i) seen.insert(randomBytes(16));
    // The set drops duplicates, so 8 entries mean no draw was repeated. With 16 random bytes a
    // chance repeat is too unlikely to matter.
    EXPECT_EQ(seen.size(), 8u);
    // No number lies below 0, yet a bound of 0 has a defined result: 0, the same as for a bound of
    // 1.
    EXPECT_EQ(randomBelow(0), 0u);
    EXPECT_EQ(randomBelow(1), 0u);
    // 101 is not a power of two: masking to seven bits alone would give 0 to 127, and 200 draws
    // would almost surely show a value out of range.
    for (int i = 0; i < 200; ++i) EXPECT_LT(randomBelow(101), 101u);
}

// Covers the answers, not the timing. Rows differ in the last byte or in length, in both
// directions, so a common prefix must not count as equal.
TEST(CryptoTest, ConstantTimeEqual) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},       {"abc", "abc", true},  {"abc", "abd", false},
        {"abc", "ab", false}, {"", "a", false},      {"abc", "abcd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        EXPECT_EQ(constantTimeEqual(asBytes(c.a), asBytes(c.b)), c.equal);
    }
}

}  // namespace
}  // namespace voxwell::platform
