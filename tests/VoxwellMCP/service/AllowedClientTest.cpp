// The allowed-client record: its validity rules and the JSON form the app stores.
#include "VoxwellMCP/service/AllowedClient.h"

#include <gtest/gtest.h>

#include <string>

namespace voxwell::mcp {
namespace {

// A valid public key and long token (RFC 7748 §6.1 Alice's public key; a pairing id made with
// python3 in PairingCryptoTest).
constexpr const char* key = "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo";
constexpr const char* pairing = "ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g";
// The timestamp ends in .25 because a double holds a quarter exactly, so the stored text and the
// value read back can be compared without rounding.
const AllowedClient good{"AAECAwQFBgcICQoLDA0ODw", "Claude Code", key, pairing, platform::Instant{1'700'000'000.25}};

TEST(AllowedClient, Validity) {
    EXPECT_TRUE(good.isValid());
    struct Case {
        const char* what;
        AllowedClient client;
    };
    // Copies the valid record and changes one member, so a refusal can only come from that member.
    const auto with = [](auto change) {
        AllowedClient client = good;
        change(client);
        return client;
    };
    // The two bad-character ids keep the valid length of 22, so only their alphabet can fail them.
    // The 43 exclamation marks likewise match the length of a real key.
    const Case cases[] = {
        {"id with +", with([](AllowedClient& c) { c.id = "AAECAwQFBgcICQoLDA0O+w"; })},
        {"id with =", with([](AllowedClient& c) { c.id = "AAECAwQFBgcICQoLDA0O=w"; })},
        {"id of 21", with([](AllowedClient& c) { c.id = "AAECAwQFBgcICQoLDA0OD"; })},
        {"id of 23", with([](AllowedClient& c) { c.id = "AAECAwQFBgcICQoLDA0ODwA"; })},
        {"key not a key", with([](AllowedClient& c) { c.publicKey = std::string(43, '!'); })},
        {"padded pairing", with([](AllowedClient& c) { c.pairing = std::string(pairing) + "="; })},
        {"leading space", with([](AllowedClient& c) { c.name = " Claude"; })},
        {"control character", with([](AllowedClient& c) { c.name = "Claude\x01"; })},
        {"empty name", with([](AllowedClient& c) { c.name = ""; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.client.isValid());
    }
}

TEST(AllowedClient, JSONRoundTrip) {
    const JSONValue json = good.toJSON();
    // Compares the exact stored text: member names in alphabetical order, no spaces, and the time
    // as a plain number of seconds. Renaming a member here would make records already stored
    // unreadable.
    EXPECT_EQ(json.encoded(),
              R"({"allowed_at":1700000000.25,"id":"AAECAwQFBgcICQoLDA0ODw","name":"Claude Code",)"
              R"("pairing":"ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g",)"
              R"("public_key":"hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo"})");
    EXPECT_EQ(AllowedClient::fromJSON(JSONValue::parse(json.encoded())), good);
}

TEST(AllowedClient, ReadingNeedsEveryMemberWithItsType) {
    const auto read = [](std::string_view text) { return AllowedClient::fromJSON(JSONValue::parse(text)); };
    // Here allowed_at is absent; the next two cases give it as text and give id as a number.
    // Nothing is converted or filled in: the whole record is refused.
    EXPECT_EQ(read(R"({"id":"a","name":"n","public_key":"k","pairing":"p"})"), std::nullopt);
    EXPECT_EQ(read(R"({"id":"a","name":"n","public_key":"k","pairing":"p","allowed_at":"yesterday"})"), std::nullopt);
    EXPECT_EQ(read(R"({"id":1,"name":"n","public_key":"k","pairing":"p","allowed_at":1})"), std::nullopt);
    EXPECT_EQ(read("[]"), std::nullopt);
    // No format checks, and other members are ignored.
    EXPECT_EQ(read(R"({"id":"a","name":" n","public_key":"k","pairing":"p","allowed_at":5,"note":true})"),
              (AllowedClient{"a", " n", "k", "p", platform::Instant{5}}));
}

}  // namespace
}  // namespace voxwell::mcp
