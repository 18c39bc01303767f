/*
 * Pins the signing and checking of requests and replies to known answers, then changes one input
 * at a time to see which failure comes back. A request is signed into a header, the header is
 * parsed into fields, and the fields are verified against body, port, key and clock; check()
 * covers parsing and verifying in one call. The constants below describe one request and belong
 * together: a change to any signed value makes the expected MACs wrong. Tests that need a variant
 * start from a new copy of the signed fields.
 */
#include "VoxwellMCP/helper/MessageAuth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

namespace voxwell::mcp {
namespace {

using MessageAuth::Failure;
using MessageAuth::Fields;
using platform::Instant;

// Known answers, computed once outside the project with python3 (hashlib, hmac, base64) over the
// labels in ProtocolLabels.h and the pairing of PairingCryptoTests (its session key and ids):
//   input = requestLabel + b"\nPOST\n/mcp\n" + "\n".join([port, id, pub, pairing, ts, nonce]) + b"\n"
//           + sha256(body).hexdigest()
//   mac   = b64(hmac(key, input, sha256));   reply: responseLabel + "\n" + nonce + "\n" + status
//           + "\n" + sha256(replyBody).hexdigest()
constexpr SessionKey key = {0x33, 0xa0, 0xc0, 0x12, 0xf7, 0xbd, 0x9c, 0xcf, 0x4e, 0x88, 0x2e,
                            0x64, 0xde, 0xee, 0x81, 0x29, 0x1f, 0xa1, 0x22, 0x06, 0xe6, 0x15,
                            0xbe, 0x5c, 0x62, 0xee, 0x08, 0x01, 0x26, 0x70, 0x7c, 0xe5};
// The 22 characters carry 16 bytes in base64url without padding: 22 times 6 is 132 bits, of which
// 4 are spare.
constexpr const char* clientID = "AAECAwQFBgcICQoLDA0ODw";
// The 43 characters carry 32 bytes: 43 times 6 is 258 bits, of which 2 are spare.
constexpr const char* publicKey = "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo";
constexpr const char* pairing = "ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g";
constexpr const char* nonce = "MDEyMzQ1Njc4OTo7PD0-Pw";
constexpr const char* body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_recordings"}})";
constexpr std::uint16_t port = 41873;
// A whole number of seconds, so the tests can add fractions to it and know which second must end
// up in the header.
constexpr double ts = 1766361600;
// Covers the port, ids, public key, time stamp, nonce and body above.
constexpr const char* expectedMAC = "LNP4efNE72xztIsCuZj6J6KHVkIr_IXjnXD08MR6D_c";
constexpr const char* expectedHeader =
    "VoxwellHMAC client=AAECAwQFBgcICQoLDA0ODw, pub=hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo, "
    "pairing=ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g, ts=1766361600, nonce=MDEyMzQ1Njc4OTo7PD0-Pw, "
    "mac=LNP4efNE72xztIsCuZj6J6KHVkIr_IXjnXD08MR6D_c";
// The same request with the time stamp written "01766361600".
constexpr const char* leadingZeroMAC = "Ujszhc5p1jkJE7OjHAukMHfLu5rMO6HIw7ps26ldlDY";
constexpr const char* replyBody = R"({"jsonrpc":"2.0","id":1,"result":{}})";
constexpr const char* expectedReplyMAC200 = "zpqYJmvaiALASOFJsRNFyodexur54f-RXuCtUh2GrJo";
constexpr const char* expectedReplyMAC202 = "XS8zAyL1i3g6INgLWNsk3RAV9edsoPGakYJoirzGN0I";  // empty body

const ClientCredentials credentials{clientID, publicKey, pairing, key};

// What the parser must return for expectedHeader. Each call builds a new value, so a test may
// change a field without touching other cases.
Fields signedFields() { return Fields{clientID, publicKey, pairing, "1766361600", nonce, expectedMAC}; }

// The defaults describe the known request, so a case names only what differs. Times are plain
// seconds, and an absent `since` sets no lower bound of that kind.
MessageAuth::Verification verifyAt(const Fields& fields, double now, std::optional<double> since = std::nullopt,
                                   std::string_view requestBody = body, std::uint16_t requestPort = port,
                                   const SessionKey& requestKey = key) {
    std::optional<Instant> sinceInstant;
    if (since) sinceInstant = Instant{*since};
    return MessageAuth::verify(fields, requestBody, requestPort, requestKey, Instant{now}, sinceInstant);
}

// Turns a result into something easy to compare: nullopt means that the request was verified.
std::optional<Failure> failureOf(const MessageAuth::Verification& result) {
    if (const auto* failure = std::get_if<Failure>(&result)) return *failure;
    return std::nullopt;
}

TEST(MessageAuth, SignsTheKnownHeader) {
    // The added 0.999 shows that the fraction is cut off and not rounded: 1766361600.999 is still
    // written as ts=1766361600.
    EXPECT_EQ(MessageAuth::sign(body, credentials, port, Instant{ts + 0.999}, nonce), expectedHeader);
    EXPECT_EQ(MessageAuth::parseAuthorization(std::string_view(expectedHeader)), signedFields());
    // `since` equals the time stamp here, so a request from that very second is accepted.
    const auto result = MessageAuth::check(std::string_view(expectedHeader), body, port, key, Instant{ts}, Instant{ts});
    // A verified result carries the nonce of the request.
    EXPECT_EQ(result, MessageAuth::Verification(MessageAuth::Verified{nonce}));
}

TEST(MessageAuth, KnownResponseMACs) {
    // The status and the body are both part of the MAC, so the two replies have different answers.
    EXPECT_EQ(MessageAuth::responseMAC(200, replyBody, nonce, key), expectedReplyMAC200);
    EXPECT_EQ(MessageAuth::responseMAC(202, "", nonce, key), expectedReplyMAC202);
    EXPECT_TRUE(MessageAuth::verifyResponse(std::string_view(expectedReplyMAC200), 200, replyBody, nonce, key));
    EXPECT_TRUE(MessageAuth::verifyResponse(std::string_view(expectedReplyMAC202), 202, "", nonce, key));
    // The input has four lines: label, request nonce, status and the hex hash of the body. An
    // empty body still gives a hash line, the SHA-256 of zero bytes.
    EXPECT_EQ(MessageAuth::responseMACInput(202, "", nonce),
              "voxwell-mcp/2 service mac\nMDEyMzQ1Njc4OTo7PD0-Pw\n202\n"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(MessageAuth::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The starting point is the valid MAC of the empty 202 reply. Each line then changes one thing, so
// a rejection can be traced to that change.
TEST(MessageAuth, ResponseRejections) {
    const std::string good = expectedReplyMAC202;
    std::string otherNonce = nonce;
    otherNonce[0] = 'N';
    SessionKey otherKey = key;
    // Flips the lowest bit of the last byte, 0xe5 to 0xe4: a single bit of the key must matter.
    otherKey[31] ^= 1;
    EXPECT_FALSE(MessageAuth::verifyResponse(std::nullopt, 202, "", nonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(good), 202, "", otherNonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(good), 200, "", nonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(good), 202, " ", nonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(good), 202, "", nonce, otherKey));
    // The temporary string lives until the end of the full expression, so the view is valid during
    // the call.
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(good.substr(0, 42)), 202, "", nonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(good + "A"), 202, "", nonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view("+" + good.substr(1)), 202, "", nonce, key));
    EXPECT_FALSE(MessageAuth::verifyResponse(std::string_view(""), 202, "", nonce, key));
}

TEST(MessageAuth, ParseAuthorization) {
    const std::string header = expectedHeader;
    // Skips the scheme and the one space after it, leaving the comma-separated parts.
    const std::string rest = header.substr(MessageAuth::scheme.size() + 1);
    const std::string parts[] = {std::string("client=") + clientID, std::string("pub=") + publicKey,
                                 std::string("pairing=") + pairing,  "ts=1766361600",
                                 std::string("nonce=") + nonce,      std::string("mac=") + expectedMAC};
    // Replaces the first occurrence. `part` must be in the header: otherwise find gives npos and
    // replace throws std::out_of_range.
    auto with = [&](const std::string& part, const std::string& replacement) {
        std::string text = header;
        text.replace(text.find(part), part.size(), replacement);
        return text;
    };
    // Pads the space before "mac=" (trimmed away) until the whole value has `size` bytes.
    auto padded = [&](std::size_t size) {
        std::string text = header;
        // `size` must not be below the header's own length, or the unsigned subtraction wraps. The
        // header has 237 bytes, so padded(512) inserts 275 spaces.
        text.insert(text.find("mac="), size - header.size(), ' ');
        return text;
    };
    // Many of the bad values keep the right length or number of parts, so a simple count cannot
    // reject them. The repeated key among six parts replaces the nonce with a second ts,
    // "+766361600" still has ten characters, and the client with '=' still has 22. The
    // non-canonical pub ends in 'p' instead of 'o', which sets a spare bit.
    struct Case {
        const char* what;
        std::string value;
        bool parses;
    } cases[] = {
        {"exactly 512 bytes", padded(512), true},
        {"513 bytes", padded(513), false},
        {"two spaces after the scheme", "VoxwellHMAC  " + rest, true},
        {"no-break space and tab around a piece (Zs and tab)", with(", nonce", ",\u00A0\tnonce"), true},
        {"another order", "VoxwellHMAC " + parts[5] + ", " + parts[3] + ", " + parts[1] + ", " + parts[0] + ", " +
                              parts[2] + ", " + parts[4], true},
        {"leading zero in ts", with("ts=1766361600", "ts=01766361600"), true},
        {"ts of 12 digits", with("ts=1766361600", "ts=176636160000"), true},
        {"scheme in lower case", "voxwellhmac " + rest, false},
        {"tab after the scheme", "VoxwellHMAC\t" + rest, false},
        {"scheme alone", "VoxwellHMAC ", false},
        {"seventh part", header + ", extra=1", false},
        {"repeated key", with(parts[3], parts[3] + ", " + parts[3]), false},
        {"repeated key among six parts", with(parts[4], parts[3]), false},
        {"missing key", with(", " + parts[3], ""), false},
        {"unknown key instead of one", with(parts[3], "time=1766361600"), false},
        {"trailing comma", header + ",", false},
        {"space before '='", with("ts=", "ts ="), false},
        {"space after '='", with("ts=", "ts= "), false},
        {"piece without '='", with(parts[3], "ts"), false},
        {"ts of 13 digits", with("ts=1766361600", "ts=1766361600000"), false},
        {"ts with a sign", with("ts=1766361600", "ts=+766361600"), false},
        {"empty ts", with("ts=1766361600", "ts="), false},
        {"client of 21 characters", with(parts[0], std::string("client=") + std::string(clientID).substr(1)), false},
        {"client with '='", with(parts[0], std::string("client=") + std::string(clientID).substr(1) + "="), false},
        {"non-canonical pub", with(parts[1], "pub=hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmp"), false},
        {"non-canonical pairing", with(parts[2], "pairing=ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8h"), false},
        {"nonce of 23 characters", with(parts[4], std::string("nonce=") + nonce + "A"), false},
        {"mac of 42 characters", with(parts[5], "mac=" + std::string(expectedMAC).substr(1)), false},
        {"mac with '/'", with(parts[5], "mac=/" + std::string(expectedMAC).substr(1)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageAuth::parseAuthorization(std::string_view(c.value)).has_value(), c.parses);
    }
    EXPECT_FALSE(MessageAuth::parseAuthorization(std::nullopt));
    // Index 3 is the case with the no-break space and the tab, so new cases must not move it. The
    // trimmed nonce must hold none of that white space.
    EXPECT_EQ(MessageAuth::parseAuthorization(std::string_view(cases[3].value)), signedFields());
}

// The clock may differ from ts by 60 seconds either way, with the limit itself allowed. `since` is
// a separate lower bound of one whole second before its floor: for ts + 1.7 that is ts + 1 - 1 =
// ts, which passes, while for ts + 2.2 it is ts + 1, which ts misses.
TEST(MessageAuth, VerifyTimeWindow) {
    const Fields fields = signedFields();
    struct Case {
        const char* what;
        double now;
        std::optional<double> since;
        std::optional<Failure> failure;
    } cases[] = {
        {"now is ts", ts, std::nullopt, std::nullopt},
        {"60 s after", ts + 60, std::nullopt, std::nullopt},
        {"60 s before", ts - 60, std::nullopt, std::nullopt},
        {"60.5 s after", ts + 60.5, std::nullopt, Failure::time},
        {"60.5 s before", ts - 60.5, std::nullopt, Failure::time},
        {"NaN clock", std::nan(""), std::nullopt, Failure::time},
        {"ts is floor(since) - 1", ts, ts + 1.7, std::nullopt},
        {"ts is floor(since) - 2", ts, ts + 2.2, Failure::time},
    };
    // The NaN row guards the form of the comparison: every ordering test with NaN is false, so a
    // check that only asks whether the difference exceeds 60 would accept it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf(verifyAt(fields, c.now, c.since)), c.failure);
    }
}

// Hands fields straight to verify(), without the parser, so verify() has to reject malformed text
// by itself.
TEST(MessageAuth, VerifyRejections) {
    // Applies one change to a new copy of the signed fields.
    auto fieldsWith = [](auto change) {
        Fields fields = signedFields();
        change(fields);
        return fields;
    };
    SessionKey otherKey = key;
    // Flips the top bit of the first byte, 0x33 to 0xb3.
    otherKey[0] ^= 0x80;
    // The failures have a fixed order: format, then time, then MAC. A request with a changed nonce
    // that is also an hour off therefore reports time. The overflowing ts is 2^63, one more than a
    // signed 64-bit number holds. A MAC of 41 characters cannot decode, because the last one after
    // ten groups of four has only 6 bits, less than a byte.
    struct Case {
        const char* what;
        MessageAuth::Verification result;
        Failure failure;
    } cases[] = {
        {"ts not a number", verifyAt(fieldsWith([](Fields& f) { f.ts = "17663616OO"; }), ts), Failure::format},
        {"ts only a sign", verifyAt(fieldsWith([](Fields& f) { f.ts = "-"; }), ts), Failure::format},
        {"ts empty", verifyAt(fieldsWith([](Fields& f) { f.ts = ""; }), ts), Failure::format},
        {"ts overflows", verifyAt(fieldsWith([](Fields& f) { f.ts = "9223372036854775808"; }), ts), Failure::format},
        {"mac outside the alphabet", verifyAt(fieldsWith([](Fields& f) { f.mac[0] = '*'; }), ts), Failure::format},
        {"mac that cannot decode", verifyAt(fieldsWith([](Fields& f) { f.mac.resize(41); }), ts), Failure::format},
        {"format before time", verifyAt(fieldsWith([](Fields& f) { f.mac[0] = '*'; }), ts + 3600), Failure::format},
        {"time before mac", verifyAt(fieldsWith([](Fields& f) { f.nonce[0] = 'N'; }), ts + 3600), Failure::time},
        {"body differs by one byte", verifyAt(signedFields(), ts, std::nullopt, std::string(body) + " "), Failure::mac},
        {"empty body", verifyAt(signedFields(), ts, std::nullopt, ""), Failure::mac},
        {"other port", verifyAt(signedFields(), ts, std::nullopt, body, port + 1), Failure::mac},
        {"nonce replaced", verifyAt(fieldsWith([](Fields& f) { f.nonce[0] = 'N'; }), ts), Failure::mac},
        {"other pairing id", verifyAt(fieldsWith([](Fields& f) { f.pairing[0] = 'J'; }), ts), Failure::mac},
        {"other client id", verifyAt(fieldsWith([](Fields& f) { f.client[0] = 'B'; }), ts), Failure::mac},
        {"key of another pairing", verifyAt(signedFields(), ts, std::nullopt, body, port, otherKey), Failure::mac},
        {"mac of another request", verifyAt(fieldsWith([](Fields& f) { f.mac = expectedReplyMAC200; }), ts),
         Failure::mac},
        {"leading-zero ts with the MAC of the plain text",
         verifyAt(fieldsWith([](Fields& f) { f.ts = "01766361600"; }), ts), Failure::mac},
    };
    // The calls to verify() already ran while the table was built; this loop only compares their
    // results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf(c.result), c.failure);
    }
    // The time test reads the number; the MAC covers the text as received.
    const Fields leadingZero = fieldsWith([](Fields& f) {
        f.ts = "01766361600";
        // This MAC was computed over the text with the leading zero, so the request passes, while
        // the same ts with the ordinary MAC fails in the table above.
        f.mac = leadingZeroMAC;
    });
    EXPECT_EQ(verifyAt(leadingZero, ts), MessageAuth::Verification(MessageAuth::Verified{nonce}));
    // A missing header is a format failure, the same as one that does not parse.
    EXPECT_EQ(failureOf(MessageAuth::check(std::nullopt, body, port, key, Instant{ts}, std::nullopt)),
              Failure::format);
    EXPECT_EQ(failureOf(MessageAuth::check(std::string_view("VoxwellHMAC x=1"), body, port, key, Instant{ts},
                                           std::nullopt)),
              Failure::format);
}

TEST(MessageAuth, SignedRequestsRoundTrip) {
    // Sixteen random bytes become 22 characters.
    const std::string fresh = MessageAuth::makeNonce();
    EXPECT_EQ(fresh.size(), 22u);
    const std::string header = MessageAuth::sign("", credentials, 1, Instant{5.5}, fresh);
    // The comma after the 5 is part of the search, so "ts=5.5" would not match.
    EXPECT_NE(header.find(", ts=5, "), std::string::npos);
    // Checking needs the same body, port and key that were used for signing.
    EXPECT_EQ(MessageAuth::check(std::string_view(header), "", 1, key, Instant{5}, std::nullopt),
              MessageAuth::Verification(MessageAuth::Verified{fresh}));
}

TEST(MessageAuth, FailureRawValues) {
    // Each failure must survive the trip to text and back. A new value of the enum has to be added
    // to this list by hand.
    for (Failure failure : {Failure::format, Failure::time, Failure::mac}) {
        EXPECT_EQ(MessageAuth::parseFailure(MessageAuth::rawValue(failure)), failure);
    }
    EXPECT_EQ(MessageAuth::rawValue(Failure::mac), "mac");
    // Names are matched with their exact case.
    EXPECT_FALSE(MessageAuth::parseFailure("MAC"));
}

}  // namespace
}  // namespace voxwell::mcp
