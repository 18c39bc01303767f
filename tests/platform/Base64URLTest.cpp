#include "platform/Base64URL.h"

#include <gtest/gtest.h>

#include <vector>

namespace voxwell::platform {
namespace {

// Encodings from python3: base64.urlsafe_b64encode(b).rstrip(b"=").
TEST(Base64URLTest, RoundTrips) {
    struct Case {
        Bytes bytes;
        std::string_view text;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {toBytes("f"), "Zg"},
        {toBytes("fo"), "Zm8"},
        {toBytes("foo"), "Zm9v"},
        {toBytes("foob"), "Zm9vYg"},
        {{0xfb, 0xff}, "-_8"},
        {{0xfb, 0xef, 0xbe}, "----"},
        {{0xff, 0xff, 0xff}, "____"},
        {{0x00}, "AA"},
        {Bytes(32, 0xa5), "paWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(base64urlEncode(c.bytes), c.text);
        EXPECT_EQ(base64urlDecode(c.text), c.bytes);
    }
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        const ByteView prefix = ByteView(all).first(n);
        EXPECT_EQ(base64urlDecode(base64urlEncode(prefix)), Bytes(prefix.begin(), prefix.end()));
    }
}

TEST(Base64URLTest, Refusals) {
    const std::string_view refused[] = {
        "Zg==",      // padding
        "Zm8=",      // padding
        "Zm9v====",  // padding after a full group
        "Zm+v",      // standard alphabet
        "Zm/v",      // standard alphabet
        "Zm9 v",     // space
        "Zm9v\n",    // line break
        "Z",         // length 1 mod 4
        "Zm9vY",     // length 1 mod 4
        "AB",        // one byte with spare bits set ("AA" is canonical)
        "AP",        // one byte with spare bits set
        "AAB",       // two bytes with spare bits set ("AAA" is canonical)
        "-_9",       // two bytes with spare bits set ("-_8" is canonical)
    };
    for (const std::string_view text : refused) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(base64urlDecode(text), std::nullopt);
        EXPECT_FALSE(isCanonicalBase64URL(text));
    }
    EXPECT_EQ(base64urlDecode(std::string_view("AA\0A", 4)), std::nullopt);
    EXPECT_EQ(base64urlDecode("\xc3\xa9\xc3\xa9"), std::nullopt);
}

}  // namespace
}  // namespace voxwell::platform
