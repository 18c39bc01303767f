// A plain blocking HTTP/1.1 exchange with 127.0.0.1 for the end-to-end tests: the exact request
// bytes go out, the reply comes back taken apart. Every wait has a deadline, so a fault fails a
// test instead of hanging it. One thread per call.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace voxwell::test {

struct RawReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-cased names
    std::string body;
};

/// Sends `bytes` and reads until the server closes; nothing when the connection or the reply failed.
std::optional<RawReply> exchange(std::uint16_t port, const std::string& bytes,
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

/// The bytes of a POST with Host, Content-Type, Content-Length and the extra headers.
std::string postBytes(std::uint16_t port, const std::string& path, const std::string& body,
                      const std::map<std::string, std::string>& headers = {});

/// A port that was free a moment ago (bound to 0 and released).
std::uint16_t freePort();

}  // namespace voxwell::test
