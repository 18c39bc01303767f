// One reply of the app-side loopback service and its wire form (with the fixed Content-Length,
// Cache-Control and Connection headers). A plain value; any thread may use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voxwell::mcp {

struct HTTPResponse {
    int status = 200;
    /// Written in this order, names as given; a name may appear twice.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// Status line, own headers, Content-Length, "Cache-Control: no-store", "Connection: close",
    /// the empty line, then the body.
    std::string serialize() const;
    /// "Error" for a status without a phrase of its own.
    static std::string_view reasonPhrase(int status);
    /// The value of the first header named `name`, compared without ASCII case.
    std::optional<std::string> headerValue(std::string_view name) const;

    friend bool operator==(const HTTPResponse&, const HTTPResponse&) = default;
};

}  // namespace voxwell::mcp
