// One accepted TCP connection of a TcpListener (Asio underneath). Every operation may be called from
// any thread. send acts at once on the calling thread (a send that must wait for room finishes on
// the listener's EventQueue); cancel takes effect at once (later operations fail harmlessly with
// ECANCELED) and closes the socket on the queue. Receive completions and the cancelled handler run
// on the queue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace voxwell::platform {

struct IPv4Endpoint {
    std::array<std::uint8_t, 4> address;
    std::uint16_t port;
    friend bool operator==(const IPv4Endpoint&, const IPv4Endpoint&) = default;
};

class TcpConnection {
public:
    /// byteCount new bytes were appended to the buffer; finished: the peer has sent everything
    /// (then byteCount is 0); error: the receive failed (cancelled connections give ECANCELED).
    using ReceiveCompletion = std::function<void(std::size_t byteCount, bool finished, std::error_code error)>;
    using SendCompletion = std::function<void(std::error_code error)>;

    virtual ~TcpConnection() = default;

    /// Unique among the connections of this process, never reused.
    virtual std::uint64_t id() const = 0;
    /// The peer's address when it is IPv4; taken at accept time.
    virtual std::optional<IPv4Endpoint> remoteIPv4() const = 0;
    /// Runs once on the queue after cancel, when the connection is closed.
    virtual void setCancelledHandler(std::function<void()> handler) = 0;
    /// Reads between 1 and maxBytes bytes (at least 1) onto the end of `buffer`. The caller keeps
    /// `buffer` alive and untouched until the completion runs.
    virtual void receive(std::string& buffer, std::size_t maxBytes, ReceiveCompletion completion) = 0;
    /// Writes the whole message; the completion runs whether or not that succeeded, on the calling
    /// thread when the message went out at once, else on the queue.
    virtual void send(std::string message, SendCompletion completion) = 0;
    /// Closes the connection (pending operations end with an error). Safe to call more than once.
    virtual void cancel() = 0;
};

}  // namespace voxwell::platform
