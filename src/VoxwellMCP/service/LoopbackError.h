// Why the loopback server could not listen: thrown by LoopbackHTTPServer::start and handed to its
// failure callback. A plain value; any thread may use it.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace voxwell::mcp {

struct LoopbackError {
    enum class Kind { portInUse, other, notPermitted };

    Kind kind = Kind::other;
    std::uint16_t port = 0;  // portInUse: the configured port
    std::string code;        // other: a short code such as "EADDRNOTAVAIL" or "errno 24"

    static LoopbackError portInUse(std::uint16_t port) { return {Kind::portInUse, port, {}}; }
    static LoopbackError other(std::string code) { return {Kind::other, 0, std::move(code)}; }
    static LoopbackError notPermitted() { return {Kind::notPermitted, 0, {}}; }

    /// Maps an error of the socket layer; POSIX codes by name, anything else is "ENETWORK".
    static LoopbackError from(const std::error_code& error, std::uint16_t configuredPort);

    /// For diagnostics: "portInUse(41873)", "other(ECANCELED)", "notPermitted".
    std::string description() const;

    friend bool operator==(const LoopbackError&, const LoopbackError&) = default;
};

}  // namespace voxwell::mcp
