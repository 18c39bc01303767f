/*
 * Checks a parser that looks at the bytes received so far and gives one of four answers: more
 * bytes are needed, the headers are whole and the total size is known, the request is refused with
 * a status, or here is the request. The parser is a static function given the data from the start
 * each time, so a growing buffer is tested simply by passing longer prefixes. Most tests send text
 * through parse() and reduce the answer to a short string with kind(); the ones that care about
 * content unpack it with requestOf().
 */
#include "VoxwellMCP/service/HTTPParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxwell::mcp {
namespace {

constexpr std::size_t window = HTTPParse::headerWindow;
constexpr std::size_t largest = HTTPParse::largestBody;

// Fills in the real limits, and lets a test pass a tiny window when the position of a single byte
// matters.
HTTPParse parse(std::string_view data, std::size_t maxHeader = window, std::size_t maxBody = largest) {
    return HTTPParse::parse(data, maxHeader, maxBody);
}

/// A short name of the answer, so one table can hold every kind.
std::string kind(const HTTPParse& parsed) {
    if (std::holds_alternative<HTTPParse::NeedMore>(parsed.answer)) return "needMore";
    // The number is the size of the whole message, header block and body together, not of the body
    // alone.
    if (auto* complete = std::get_if<HTTPParse::HeadersComplete>(&parsed.answer)) {
        return "headersComplete " + std::to_string(complete->total);
    }
    if (auto* reject = std::get_if<HTTPParse::Reject>(&parsed.answer)) {
        // Checked here so that every refusal in the tables is also shown to carry a status and
        // nothing else.
        EXPECT_TRUE(reject->response.headers.empty());
        EXPECT_TRUE(reject->response.body.empty());
        return "reject " + std::to_string(reject->response.status);
    }
    // Reached by elimination: a fifth kind of answer would also be called "request" until it gets
    // its own branch above.
    return "request";
}

HTTPRequest requestOf(const HTTPParse& parsed) {
    auto* request = std::get_if<HTTPParse::Request>(&parsed.answer);
    if (request == nullptr) {
        // ASSERT macros cannot be used in a function that returns a value, so this records the
        // failure and hands back an empty request. The caller carries on, and a lookup with at()
        // on its headers will then throw.
        ADD_FAILURE() << "not a request: " << kind(parsed);
        return {};
    }
    return request->request;
}

/// A GET whose header block is exactly `size` bytes long (size >= 40).
std::string headerBlockOf(std::size_t size) {
    const std::string head = "GET / HTTP/1.1\r\nX-Pad: ";
    // The 4 is for the closing CR LF CR LF. The head takes 23 bytes, so a size of 40 leaves 13
    // letters of padding; a size below 27 would make the unsigned subtraction wrap.
    return head + std::string(size - head.size() - 4, 'p') + "\r\n\r\n";
}

struct Case {
    const char* name;
    std::string data;
    std::string expected;
};

// Status 400 stands for malformed text, 411 for a body whose length is not given in the accepted
// way, and 413 for a well-formed length over the limit. A GET may leave the length out, a POST may
// not.
TEST(HTTPParse, DecidesEachCase) {
    const std::string get = "GET / HTTP/1.1\r\n";
    // The number written here must equal largestBody. If the limit changes, this text and the
    // 1048577 case have to change with it.
    const std::string largestHead = "POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n";
    // Rows that break two rules fix the order of the checks: a bad line gives 400 even beside
    // Transfer-Encoding, and Transfer-Encoding gives 411 even beside a Content-Length. A length is
    // limited to seven digits by count, not value: 0000002 is read as 2, while 00000001 is
    // refused. The largest such text, 9999999, is therefore still readable and gives 413. A bare
    // LF is refused at once, before the header block is complete, but is allowed in the body.
    const std::vector<Case> cases = {
        {"empty buffer", "", "needMore"},
        {"partial header block", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1", "needMore"},
        {"LF first", "\n", "reject 400"},
        {"bare LF before the block ends", "GET / HTTP/1.1\nHost: a", "reject 400"},
        {"bare LF in a header line", get + "A: b\n\r\n", "reject 400"},
        {"LF in the body is fine", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\nb", "request"},
        {"empty request line", "\r\n\r\n", "reject 400"},
        {"lower-case method", "post /mcp HTTP/1.1\r\n\r\n", "reject 400"},
        {"method of 17 letters", "ABCDEFGHIJKLMNOPQ / HTTP/1.1\r\n\r\n", "reject 400"},
        {"method of 16 letters", "ABCDEFGHIJKLMNOP / HTTP/1.1\r\n\r\n", "request"},
        {"method with a digit", "G3T / HTTP/1.1\r\n\r\n", "reject 400"},
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", "reject 400"},
        {"version in lower case", "GET / http/1.1\r\n\r\n", "reject 400"},
        {"two spaces after the method", "GET  / HTTP/1.1\r\n\r\n", "reject 400"},
        {"trailing space", "GET / HTTP/1.1 \r\n\r\n", "reject 400"},
        {"two pieces", "GET /\r\n\r\n", "reject 400"},
        {"target byte above 0x7E", "GET /\x80 HTTP/1.1\r\n\r\n", "reject 400"},
        {"target with DEL", "GET /\x7f HTTP/1.1\r\n\r\n", "reject 400"},
        {"target with a tab", "GET /\t HTTP/1.1\r\n\r\n", "reject 400"},
        {"folded header line (space)", get + "A: b\r\n c\r\n\r\n", "reject 400"},
        {"folded header line (tab)", get + "A: b\r\n\tc\r\n\r\n", "reject 400"},
        {"line without colon", get + "Host\r\n\r\n", "reject 400"},
        {"empty name", get + ": v\r\n\r\n", "reject 400"},
        {"space in a name", get + "X Tag: a\r\n\r\n", "reject 400"},
        {"space before the colon", get + "Host : a\r\n\r\n", "reject 400"},
        {"name with every token sign", get + "!#$%&'*+-.^_|~`Az09: a\r\n\r\n", "request"},
        {"value with 0x01", get + "A: x\x01y\r\n\r\n", "reject 400"},
        {"value with CR", get + "A: x\ry\r\n\r\n", "reject 400"},
        {"value with DEL", get + "A: x\x7fy\r\n\r\n", "reject 400"},
        {"value with a tab inside", get + "A: x\ty\r\n\r\n", "request"},
        {"two Host headers, equal values", get + "Host: a\r\nHost: a\r\n\r\n", "reject 400"},
        {"once-only name in two cases", get + "Origin: a\r\norigin: b\r\n\r\n", "reject 400"},
        {"two Authorization headers", get + "Authorization: a\r\nAuthorization: a\r\n\r\n", "reject 400"},
        {"two Content-Type headers", get + "Content-Type: a\r\nContent-Type: a\r\n\r\n", "reject 400"},
        {"two MCP-Protocol-Version headers", get + "MCP-Protocol-Version: a\r\nMcp-Protocol-Version: a\r\n\r\n", "reject 400"},
        {"two Content-Length headers", get + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n", "reject 400"},
        {"two Transfer-Encoding headers", get + "Transfer-Encoding: a\r\nTransfer-Encoding: a\r\n\r\n", "reject 400"},
        {"POST without Content-Length", "POST /mcp HTTP/1.1\r\nHost: a\r\n\r\n", "reject 411"},
        {"Transfer-Encoding", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "reject 411"},
        {"Transfer-Encoding with Content-Length", "POST / HTTP/1.1\r\nContent-Length: 0\r\nTransfer-Encoding: x\r\n\r\n",
         "reject 411"},
        {"empty Transfer-Encoding on a GET", get + "Transfer-Encoding:\r\n\r\n", "reject 411"},
        {"bad line outranks Transfer-Encoding", get + "Transfer-Encoding: x\r\nbad\r\n\r\n", "reject 400"},
        {"Content-Length with a plus", get + "Content-Length: +1\r\n\r\n", "reject 400"},
        {"Content-Length with an inner space", get + "Content-Length: 1 2\r\n\r\n", "reject 400"},
        {"Content-Length without digits", get + "Content-Length: \r\n\r\n", "reject 400"},
        {"Content-Length of eight digits", get + "Content-Length: 00000001\r\n\r\n", "reject 400"},
        {"Content-Length negative", get + "Content-Length: -1\r\n\r\n", "reject 400"},
        {"Content-Length in hex", get + "Content-Length: 0x1\r\n\r\n", "reject 400"},
        {"Content-Length in Arabic-Indic digits", get + "Content-Length: \xd9\xa1\r\n\r\n", "reject 400"},
        {"Content-Length padded with spaces and tabs", get + "Content-Length: \t 2 \t\r\n\r\nab", "request"},
        {"Content-Length with leading zeros", get + "Content-Length: 0000002\r\n\r\nab", "request"},
        {"largest body, none of it there", largestHead, "headersComplete " + std::to_string(largestHead.size() + largest)},
        {"body one byte too large", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", "reject 413"},
        {"largest Content-Length text", "POST / HTTP/1.1\r\nContent-Length: 9999999\r\n\r\n", "reject 413"},
        {"GET without Content-Length", get + "Host: a\r\n\r\n", "request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kind(parse(c.data)), c.expected);
    }
}

TEST(HTTPParse, HeaderWindowEdges) {
    // Without CR LF CR LF: more is needed until the window is full.
    EXPECT_EQ(kind(parse(std::string(window - 1, 'a'))), "needMore");
    // A full window without the terminator is final: more bytes could not help, as the next line
    // shows with 5000 extra.
    EXPECT_EQ(kind(parse(std::string(window, 'a'))), "reject 431");
    EXPECT_EQ(kind(parse(std::string(window + 5000, 'a'))), "reject 431");
    // A block that ends exactly at the window's last byte is whole; one byte later it is not.
    EXPECT_EQ(kind(parse(headerBlockOf(window))), "request");
    // The last byte of the terminator falls just outside the window, so the block counts as
    // unfinished although all its bytes were passed.
    EXPECT_EQ(kind(parse(headerBlockOf(window + 1))), "reject 431");
    // With a terminator one byte short of the window, a byte after it changes nothing.
    EXPECT_EQ(kind(parse(headerBlockOf(window - 1) + "x")), "request");
    // The scan stops at the window: a bare LF past it is never seen.
    EXPECT_EQ(kind(parse(std::string(64, 'a') + "\n", 64)), "reject 431");
    // The LF is now at index 63, the last byte of a 64-byte window, so it is seen and its 400 wins
    // over the 431 for a full window. One place further, in the line above, it is not.
    EXPECT_EQ(kind(parse(std::string(63, 'a') + "\n", 64)), "reject 400");
    // ... and past the end of the header block neither.
    EXPECT_EQ(kind(parse("GET / HTTP/1.1\r\n\r\n\n\n")), "request");
}

TEST(HTTPParse, HeadersCompleteUntilTheWholeBodyIsThere) {
    // Same head with an empty padding value, used to measure the fixed part. It is 47 bytes, so 53
    // letters bring the real head to 100 and the expected total to a round 110.
    const std::string fixed = "PUT / HTTP/1.1\r\nContent-Length: 10\r\nX-Pad: \r\n\r\n";
    const std::string head = "PUT / HTTP/1.1\r\nContent-Length: 10\r\nX-Pad: " + std::string(100 - fixed.size(), 'p') + "\r\n\r\n";
    ASSERT_EQ(head.size(), 100u);
    // The body is ten bytes including its LF, followed by bytes that belong to no part of this
    // request.
    const std::string full = head + "0123\n56789" + "bytes after the body";
    // From no body byte to nine of the ten, the answer must not change, so a reader can rely on
    // the first total it gets.
    for (std::size_t size = 100; size < 110; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(kind(parse(std::string_view(full).substr(0, size))), "headersComplete 110");
    }
    // The body ends where Content-Length says: the extra bytes are neither an error nor part of
    // it.
    for (std::size_t size : {std::size_t{110}, std::size_t{111}, full.size()}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(requestOf(parse(std::string_view(full).substr(0, size))).body, "0123\n56789");
    }
}

TEST(HTTPParse, BuildsTheRequest) {
    // The three spellings of X-Tag must end up as one header. The values have uneven spaces and
    // tabs around them, the target has a second question mark, and another request follows the two
    // body bytes.
    const std::string data =
        "POST /mcp?session=1&x=?y HTTP/1.1\r\n"
        "Host: 127.0.0.1:41873\r\n"
        "Content-Type:application/json   \r\n"
        "X-Tag: a\r\n"
        "x-tag: \t b\t\r\n"
        "X-TAG:\r\n"
        "Content-Length: 2\r\n"
        "\r\n"
        "{}GET / HTTP/1.1\r\n\r\n";
    const HTTPRequest request = requestOf(parse(data));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/mcp");
    // Names are stored in lower case and values trimmed. Repeated headers are joined with a comma
    // and a space in the order received; the third X-Tag is empty but still counts, hence the
    // trailing comma and space in "a, b, ".
    const std::map<std::string, std::string, std::less<>> headers{
        {"host", "127.0.0.1:41873"}, {"content-type", "application/json"}, {"x-tag", "a, b, "}, {"content-length", "2"}};
    EXPECT_EQ(request.headers, headers);
    EXPECT_EQ(request.body, "{}");
}

TEST(HTTPParse, PathIsTheTargetBeforeTheQuery) {
    // The cut is at the first question mark, so a target that starts with one gives an empty path.
    // Case is kept and no leading slash is demanded.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/mcp", "/mcp"}, {"/mcp?x=1", "/mcp"}, {"?a=b", ""}, {"/a?", "/a"}, {"*", "*"}, {"/MCP", "/MCP"}};
    for (const auto& [target, path] : cases) {
        SCOPED_TRACE(target);
        EXPECT_EQ(requestOf(parse("GET " + target + " HTTP/1.1\r\n\r\n")).path, path);
    }
}

TEST(HTTPParse, ValuesAreReadAsUTF8) {
    // Expected bytes from python3: b'...'.decode('utf-8', 'replace').encode('utf-8') (one U+FFFD per
    // maximal ill-formed subpart).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"caf\xc3\xa9 \xe2\x86\x92", "caf\xc3\xa9 \xe2\x86\x92"},
        {"a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"\xe2\x82" "A", "\xef\xbf\xbd" "A"},
        {"\xf0\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    // Broken UTF-8 in a value is replaced, not refused, unlike a high byte in the target. E2 82
    // starts a valid three-byte sequence, so the pair gives one replacement and the A after it
    // survives. F0 80 and ED A0 are wrong at the second byte already, so there each of the three
    // bytes gets its own.
    for (const auto& [sent, read] : cases) {
        SCOPED_TRACE(sent);
        EXPECT_EQ(requestOf(parse("GET / HTTP/1.1\r\nX-Name: " + sent + "\r\n\r\n")).headers.at("x-name"), read);
    }
}

TEST(HTTPParse, RequestLineAndLineSplitting) {
    using Line = HTTPParse::RequestLine;
    // The line is expected without its CR LF. In the next case a leftover CR makes the version
    // differ from HTTP/1.1, and the last two have an empty method and an empty target.
    EXPECT_EQ(HTTPParse::parseRequestLine("POST /pair HTTP/1.1"), (Line{"POST", "/pair"}));
    EXPECT_EQ(HTTPParse::parseRequestLine("POST /pair HTTP/1.1\r"), std::nullopt);
    EXPECT_EQ(HTTPParse::parseRequestLine(" / HTTP/1.1"), std::nullopt);
    EXPECT_EQ(HTTPParse::parseRequestLine("GET  HTTP/1.1"), std::nullopt);

    using Lines = std::vector<std::string_view>;
    // Every CR LF closes a line, so the final one adds no empty entry. A lone CR LF therefore
    // gives one empty line, which fails as a request line, while empty text gives no lines.
    EXPECT_EQ(HTTPParse::splitHeaderBlock("GET / HTTP/1.1\r\nA: b\r\n"), (Lines{"GET / HTTP/1.1", "A: b"}));
    EXPECT_EQ(HTTPParse::splitHeaderBlock("\r\n"), (Lines{""}));
    EXPECT_EQ(HTTPParse::splitHeaderBlock(""), Lines{});
}

TEST(HTTPParse, OnceOnlyHeaders) {
    // Repeating one of these is refused with 400, even with equal values, where other headers are
    // joined. The set is compared whole and in lower case, so a new name must be added here too.
    const std::set<std::string, std::less<>> expected{
        "content-length", "host", "authorization", "origin", "content-type", "mcp-protocol-version", "transfer-encoding"};
    EXPECT_EQ(HTTPParse::onceOnlyHeaders(), expected);
}

}  // namespace
}  // namespace voxwell::mcp
