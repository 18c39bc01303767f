// One HTTP/1.1 request as the loopback server hands it to its handler; built by HTTPParse::parse.
// A plain value; any thread may use it.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace voxwell::mcp {

struct HTTPRequest {
    /// 1 to 16 upper-case ASCII letters, as sent.
    std::string method;
    /// The request target before its first "?"; the query is dropped.
    std::string path;
    /// Lower-cased names; the values of a repeated name joined with ", " in order of appearance.
    std::map<std::string, std::string, std::less<>> headers;
    /// Exactly Content-Length bytes; empty without Content-Length.
    std::string body;

    friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

}  // namespace voxwell::mcp
