/*
 * Builds HTTPResponse values by hand and compares what they turn into with literal text. The
 * checks cover the exact serialized bytes, the phrase for a status, header lookup by name, and
 * equality. A response is a plain aggregate of status, ordered header pairs and body, so no socket
 * or server is involved.
 */
#include "VoxwellMCP/service/HTTPResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace voxwell::mcp {
namespace {

TEST(HTTPResponse, SerializesExactBytes) {
    struct Case {
        const char* name;
        HTTPResponse response;
        std::string bytes;
    };
    // Content-Length counts bytes, not characters: the ellipsis takes three bytes in UTF-8, so
    // that body is 6 + 3 + 2 = 11. The last case passes explicit lengths because a plain literal
    // would end at the NUL; its 91 bytes of head and 5 of body make 96.
    const std::vector<Case> cases = {
        {"202 without headers or body", {202, {}, {}},
         "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"},
        {"status without a phrase", {500, {}, {}},
         "HTTP/1.1 500 Error\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"},
        {"own headers first, in order, names as given, body last",
         {200, {{"Content-Type", "application/json"}, {"x-voxwell-mac", "abc"}, {"X-Twice", "1"}, {"X-Twice", "2"}},
          "{\"a\":\"\xe2\x80\xa6\"}"},
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nx-voxwell-mac: abc\r\nX-Twice: 1\r\nX-Twice: 2\r\n"
         "Content-Length: 11\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n{\"a\":\"\xe2\x80\xa6\"}"},
        {"a body that holds NUL and CR LF", {400, {}, std::string("a\0\r\nb", 5)},
         std::string("HTTP/1.1 400 Bad Request\r\nContent-Length: 5\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
                     "a\0\r\nb",
                     96)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.response.serialize(), c.bytes);
    }
}

TEST(HTTPResponse, ReasonPhrases) {
    // The last four rows fall back to "Error": 201 and 500 are real statuses without a phrase
    // here, and 0 and -200 show that odd numbers are accepted too.
    const std::vector<std::pair<int, std::string_view>> cases = {
        {200, "OK"},
        {202, "Accepted"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {503, "Service Unavailable"},
        {201, "Error"},
        {500, "Error"},
        {0, "Error"},
        {-200, "Error"},
    };
    for (const auto& [status, phrase] : cases) {
        SCOPED_TRACE(status);
        EXPECT_EQ(HTTPResponse::reasonPhrase(status), phrase);
    }
}

TEST(HTTPResponse, HeaderValueIgnoresCaseAndTakesTheFirst) {
    // X-Tag appears twice in different case, so a lookup of X-TAG matches both and must return the
    // earlier value, "1". A name one letter short finds nothing.
    const HTTPResponse response{200, {{"Content-Type", "application/json"}, {"X-Tag", "1"}, {"x-tag", "2"}}, {}};
    EXPECT_EQ(response.headerValue("content-type"), "application/json");
    EXPECT_EQ(response.headerValue("X-TAG"), "1");
    EXPECT_EQ(response.headerValue("x-voxwell-mac"), std::nullopt);
    EXPECT_EQ(response.headerValue("content-typ"), std::nullopt);
}

TEST(HTTPResponse, EqualityComparesHeaderOrder) {
    const HTTPResponse a{200, {{"A", "1"}, {"B", "2"}}, "x"};
    EXPECT_EQ(a, (HTTPResponse{200, {{"A", "1"}, {"B", "2"}}, "x"}));
    EXPECT_NE(a, (HTTPResponse{200, {{"B", "2"}, {"A", "1"}}, "x"}));
    // Equality is stricter than headerValue: "a" and "A" differ here, although a lookup treats
    // them alike.
    EXPECT_NE(a, (HTTPResponse{200, {{"a", "1"}, {"B", "2"}}, "x"}));
    EXPECT_NE(a, (HTTPResponse{202, {{"A", "1"}, {"B", "2"}}, "x"}));
    EXPECT_NE(a, (HTTPResponse{200, {{"A", "1"}, {"B", "2"}}, "y"}));
}

}  // namespace
}  // namespace voxwell::mcp
