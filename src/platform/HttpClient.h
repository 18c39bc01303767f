// A minimal HTTP/1.1 client over libcurl for POSTs to a loopback service: no proxy, no cookies,
// no redirects, no "Expect", only the headers the caller names, a cap on the reply body.
// One object may be used by any number of threads at once; each call is one exchange.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace voxwell::platform {

struct HttpHeader {
    std::string name;
    std::string value;
    friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpPost {
    std::string url;
    /// Sent in this order; the client adds only "Host" and "Content-Length". A name or value
    /// holding a line break, or a name holding ":", fails the request (`other`).
    std::vector<HttpHeader> headers;
    std::string_view body;
    /// The most reply body bytes kept; a longer body ends the transfer and is reported absent.
    std::size_t bodyLimit = 0;
};

struct HttpResponse {
    int status = 0;
    /// Header fields of the final reply, in the order received.
    std::vector<HttpHeader> headers;
    /// Absent when the reply declared or sent more than the limit.
    std::optional<std::string> body;

    /// The value of a header field, names matched without regard to ASCII case; repeated
    /// fields are joined with ", " as HTTP allows.
    std::optional<std::string> header(std::string_view name) const;
};

enum class HttpFailureKind {
    refused,   // no connection was made
    lost,      // the connection broke or closed before the reply was complete
    timedOut,  // the time-out passed
    notHTTP,   // the peer answered something that is not an HTTP/1.x reply
    other,     // anything else, with the library's error code
};

struct HttpFailure {
    HttpFailureKind kind;
    /// The library's error code for `other` (positive), 0 for the named kinds.
    int code = 0;
    friend bool operator==(const HttpFailure&, const HttpFailure&) = default;
};

using HttpResult = std::variant<HttpResponse, HttpFailure>;

/// The library code reported as `other` when the caller's stop token ends a transfer.
int httpCancelledCode();

class HttpClient {
public:
    /// `timeout` bounds the whole exchange, connection included.
    explicit HttpClient(std::chrono::duration<double> timeout);

    /// One POST. A stop request ends the transfer at once with `other` (httpCancelledCode()).
    HttpResult post(const HttpPost& request, std::stop_token stop = {}) const;

    std::chrono::duration<double> timeout() const { return timeout_; }

private:
    std::chrono::duration<double> timeout_;
};

}  // namespace voxwell::platform
