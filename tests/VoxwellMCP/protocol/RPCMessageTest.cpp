/*
 * Feeds single lines of JSON-RPC text to RPCMessage::parse and compares the outcome with an exact
 * message or error, then compares what RPCEncode writes with exact strings. A parse yields a
 * variant, so a request, notification or response sits on one side and an RPCError on the other.
 * RPCID links reading and writing: its kind, integer or string, is kept from the parsed line
 * through comparison and hashing into the reply. The last test closes the loop by parsing encoded
 * replies. The tests share no state and can run in any order.
 */
#include "VoxwellMCP/protocol/RPCEncode.h"
#include "VoxwellMCP/protocol/RPCError.h"
#include "VoxwellMCP/protocol/RPCID.h"
#include "VoxwellMCP/protocol/RPCMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <variant>

namespace voxwell::mcp {
namespace {

using Request = RPCMessage::Request;
using Notification = RPCMessage::Notification;
using Response = RPCMessage::Response;

// The method member is looked at before result or error: a line with method, id and result is a
// Request. A method without an id makes a Notification, and an id with a result or error but no
// method makes a Response. A member that is present with a wrong value does not count as absent,
// so "id":null beside a method is refused and does not become a notification.
TEST(RPCMessageTest, ParseGivesTheMessageOrTheError) {
    // Holding the expectation as the same variant that parse returns lets one comparison check
    // both which alternative came back and its contents.
    struct Case {
        std::string line;
        std::variant<RPCMessage, RPCError> expected;
    };
    // The two errors split by stage. A cut-off text, a byte that is not UTF-8 and 600 nested
    // arrays fail while reading the JSON, the last although its brackets balance. Readable JSON of
    // the wrong shape is an invalid request.
    const RPCError parseError = RPCError::parseError();
    const RPCError invalid = RPCError::invalidRequest();
    // Integer ids span the signed 64-bit range: -9223372036854775808 is accepted, while
    // 9223372036854775808, one above the maximum, is refused. A fraction is refused even when
    // whole, as in 1.0. For params, an explicit null is kept as a null JSONValue, distinct from
    // the nullopt of an absent member, and a text or number is passed on unchecked.
    const Case cases[] = {
        // Not JSON at all.
        {"", parseError},
        {"{\"jsonrpc\":\"2.0\",", parseError},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}", parseError},
        {std::string(600, '[') + std::string(600, ']'), parseError},
        // JSON, but not one message (batches are not supported).
        {R"([{"jsonrpc":"2.0","method":"ping","id":1}])", invalid},
        {"[]", invalid},
        {"7", invalid},
        {"\"ping\"", invalid},
        {"null", invalid},
        {"{}", invalid},
        {R"({"jsonrpc":"1.0","method":"ping","id":1})", invalid},
        {R"({"jsonrpc":2.0,"method":"ping","id":1})", invalid},
        {R"({"method":"ping","id":1})", invalid},
        {R"({"JSONRPC":"2.0","method":"ping","id":1})", invalid},
        {R"({"jsonrpc":"2.0","method":5,"id":1})", invalid},
        {R"({"jsonrpc":"2.0","method":null})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":null})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":true})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":1.5})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":1.0})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":9223372036854775808})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":[1]})", invalid},
        {R"({"jsonrpc":"2.0","method":"ping","id":{}})", invalid},
        {R"({"jsonrpc":"2.0","id":1})", invalid},
        {R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"x"}})", invalid},
        {R"({"jsonrpc":"2.0","id":null,"result":{}})", invalid},
        {R"({"jsonrpc":"2.0","id":1.5,"result":{}})", invalid},
        // Requests: every id kind the peer may use.
        {R"({"jsonrpc":"2.0","method":"tools/list","id":0})", RPCMessage(Request{0, "tools/list", std::nullopt})},
        {R"({"jsonrpc":"2.0","method":"ping","id":-9223372036854775808})",
         RPCMessage(Request{std::numeric_limits<std::int64_t>::min(), "ping", std::nullopt})},
        {R"({"jsonrpc":"2.0","method":"ping","id":"7"})", RPCMessage(Request{"7", "ping", std::nullopt})},
        {R"({"jsonrpc":"2.0","method":"ping","id":""})", RPCMessage(Request{"", "ping", std::nullopt})},
        {R"({"jsonrpc":"2.0","method":"x","id":3,"result":1,"extra":true})", RPCMessage(Request{3, "x", std::nullopt})},
        {R"({"jsonrpc":"2.0","method":"x","id":3,"params":null})", RPCMessage(Request{3, "x", JSONValue()})},
        {R"({"jsonrpc":"2.0","method":"x","id":3,"params":"text"})", RPCMessage(Request{3, "x", JSONValue("text")})},
        {R"({"jsonrpc":"2.0","method":"x","id":3,"params":4.5})",
         RPCMessage(Request{3, "x", JSONValue::number(4.5)})},
        {R"({"jsonrpc":"2.0","method":"tools/call","id":"a","params":{"name":"t","arguments":{"k":[1]}}})",
         RPCMessage(Request{"a", "tools/call",
                            JSONValue::object({{"name", "t"}, {"arguments", JSONValue::object({{"k", JSONValue::array({1})}})}})})},
        // Notifications: a method and no id, whatever the params.
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
         RPCMessage(Notification{"notifications/initialized", std::nullopt})},
        {R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":[1,2]})",
         RPCMessage(Notification{"notifications/cancelled", JSONValue::array({1, 2})})},
        // Responses keep only the id.
        {R"({"jsonrpc":"2.0","id":5,"result":null})", RPCMessage(Response{5})},
        {R"({"jsonrpc":"2.0","id":"r","error":{"code":-1,"message":"no"}})", RPCMessage(Response{"r"})},
        {R"({"jsonrpc":"2.0","id":5,"error":"anything"})", RPCMessage(Response{5})},
    };
    for (const auto& c : cases) {
        // Cut to 120 characters because the nested-array row is 1200 characters long and would
        // flood a failure report.
        SCOPED_TRACE(c.line.substr(0, 120));
        EXPECT_EQ(RPCMessage::parse(c.line), c.expected);
    }
}

TEST(RPCMessageTest, AccessorsGiveMethodAndID) {
    // std::get throws if parse returned an error, so a refused line ends the test here instead of
    // reaching the accessor checks.
    const auto request = std::get<RPCMessage>(RPCMessage::parse(R"({"jsonrpc":"2.0","method":"ping","id":"x"})"));
    EXPECT_EQ(request.method(), "ping");
    EXPECT_EQ(request.id(), RPCID("x"));
    const auto notification = std::get<RPCMessage>(RPCMessage::parse(R"({"jsonrpc":"2.0","method":"n"})"));
    EXPECT_EQ(notification.method(), "n");
    EXPECT_EQ(notification.id(), std::nullopt);
    const auto response = std::get<RPCMessage>(RPCMessage::parse(R"({"jsonrpc":"2.0","id":2,"result":{}})"));
    // A response has no method, which is reported as nullopt and not as an empty text.
    EXPECT_EQ(response.method(), std::nullopt);
    EXPECT_EQ(response.id(), RPCID(2));
}

TEST(RPCMessageTest, IDsCompareAndHashByKindAndPayload) {
    EXPECT_NE(RPCID(7), RPCID("7"));
    EXPECT_EQ(RPCID(7), RPCID(std::int64_t{7}));
    // Five values go in and four remain: the second RPCID(7) is a duplicate, while 7 and "7", like
    // 0 and the empty text, stay apart. Mixing the kinds would let a reply be matched to the wrong
    // request.
    const std::unordered_set<RPCID> ids = {RPCID(7), RPCID("7"), RPCID(7), RPCID(0), RPCID("")};
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(ids.contains(RPCID("7")));

    EXPECT_EQ(RPCID::fromJSON(JSONValue(3)), RPCID(3));
    EXPECT_EQ(RPCID::fromJSON(JSONValue("3")), RPCID("3"));
    // JSONValue::number(3) gives no id although JSONValue(3) does, in line with parse refusing 1.0
    // as an id.
    for (const JSONValue& other : {JSONValue(), JSONValue(true), JSONValue::number(3), JSONValue::array({})}) {
        EXPECT_EQ(RPCID::fromJSON(other), std::nullopt);
    }
}

// A fixed key order makes the output reproducible, so whole strings can be compared. Sorting
// applies to nested objects as well: "tools" is given before "b" in the result below but written
// after it.
TEST(RPCMessageTest, RepliesAreWrittenWithSortedKeys) {
    struct Case {
        std::string written;
        std::string expected;
    };
    // An error without an id is still written with "id":null, and a null result is written out
    // too. Dropping either member would change the shape of the reply. Quotes inside a message
    // come out escaped.
    const Case cases[] = {
        {RPCEncode::error(std::nullopt, RPCError::parseError()),
         R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
        {RPCEncode::error(RPCID("7"), RPCError::invalidRequest()),
         R"({"error":{"code":-32600,"message":"Invalid Request"},"id":"7","jsonrpc":"2.0"})"},
        {RPCEncode::error(RPCID(7), RPCError::methodNotFound()),
         R"({"error":{"code":-32601,"message":"Method not found"},"id":7,"jsonrpc":"2.0"})"},
        {RPCEncode::error(RPCID(0), RPCError{-32602, "Unknown tool: a/b \"c\""}),
         R"({"error":{"code":-32602,"message":"Unknown tool: a/b \"c\""},"id":0,"jsonrpc":"2.0"})"},
        {RPCEncode::error(RPCID(1), RPCError::invalidParams()),
         R"({"error":{"code":-32602,"message":"Invalid params"},"id":1,"jsonrpc":"2.0"})"},
        {RPCEncode::error(RPCID(1), RPCError::internalError()),
         R"({"error":{"code":-32603,"message":"Internal error"},"id":1,"jsonrpc":"2.0"})"},
        {RPCEncode::result(RPCID(1), JSONValue::object({{"tools", JSONValue::array({})}, {"b", nullptr}})),
         R"({"id":1,"jsonrpc":"2.0","result":{"b":null,"tools":[]}})"},
        {RPCEncode::result(RPCID("id"), JSONValue()), R"({"id":"id","jsonrpc":"2.0","result":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.written, c.expected);
    }
    // What one side writes, the other side reads as a response to the same id.
    EXPECT_EQ(RPCMessage::parse(RPCEncode::result(RPCID("r"), JSONValue(1))), (std::variant<RPCMessage, RPCError>(RPCMessage(Response{"r"}))));
    // Response holds just the id, so this shows that the id survives the trip and says nothing
    // about the code or message, which parse drops.
    EXPECT_EQ(RPCMessage::parse(RPCEncode::error(RPCID(4), RPCError::internalError())),
              (std::variant<RPCMessage, RPCError>(RPCMessage(Response{4}))));
}

}  // namespace
}  // namespace voxwell::mcp
