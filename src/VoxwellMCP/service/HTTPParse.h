// The strict HTTP/1.1 request parser of the loopback service and its answer: a pure function of the
// bytes received so far on one connection, called again on the grown buffer until it decides.
// Stateless; any thread may call it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VoxwellMCP/service/HTTPRequest.h"
#include "VoxwellMCP/service/HTTPResponse.h"

namespace voxwell::mcp {

struct HTTPParse {
    /// The header block is valid but the body is still arriving; total = header block + Content-Length.
    struct HeadersComplete {
        std::size_t total;
        friend bool operator==(const HeadersComplete&, const HeadersComplete&) = default;
    };
    struct Request {
        HTTPRequest request;
        friend bool operator==(const Request&, const Request&) = default;
    };
    /// Refused: the reply holds the status only (no headers, empty body).
    struct Reject {
        HTTPResponse response;
        friend bool operator==(const Reject&, const Reject&) = default;
    };
    struct NeedMore {
        friend bool operator==(const NeedMore&, const NeedMore&) = default;
    };

    std::variant<HeadersComplete, Request, Reject, NeedMore> answer;
    friend bool operator==(const HTTPParse&, const HTTPParse&) = default;

    /// The limits the loopback server parses with.
    static constexpr std::size_t headerWindow = 16384;
    static constexpr std::size_t largestBody = 1048576;

    /// Only the first maxHeaderBytes bytes are searched for the end of the header block; the body
    /// is never scanned.
    static HTTPParse parse(std::string_view data, std::size_t maxHeaderBytes, std::size_t maxBodyBytes);

    struct RequestLine {
        std::string method;
        std::string path;
        friend bool operator==(const RequestLine&, const RequestLine&) = default;
    };
    /// Method, target and "HTTP/1.1" separated by single spaces; the path is the target before "?".
    static std::optional<RequestLine> parseRequestLine(std::string_view line);
    /// The lines of a header block (ending in CR LF) without their CR LF; views into `block`.
    static std::vector<std::string_view> splitHeaderBlock(std::string_view block);
    /// Header names that may appear at most once.
    static const std::set<std::string, std::less<>>& onceOnlyHeaders();
};

}  // namespace voxwell::mcp
