/*
 * Runs one raw HTTP exchange with a loopback port and splits the answer into status, headers and
 * body. exchange connects, sends all the bytes, gathers the reply until the server closes, and
 * only then hands the whole text to parse. postBytes builds a request to pass to it, and freePort
 * finds a port number for a server to listen on.
 */
#include "e2e/RawHTTP.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace voxwell::test {
namespace {

// Closes its descriptor on every return path. Copying is ruled out because two owners would close
// the same descriptor twice.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Needs the complete reply. The body is whatever follows the blank line, with no check against
// Content-Length and no chunked decoding.
std::optional<RawReply> parse(const std::string& bytes) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string::npos || bytes.compare(0, 9, "HTTP/1.1 ") != 0) return std::nullopt;
    RawReply reply;
    reply.status = std::atoi(bytes.c_str() + 9);
    std::size_t line = bytes.find("\r\n") + 2;
    // Without headers the first CRLF already belongs to the blank line, so line starts at end + 2
    // and the loop is skipped.
    while (line < end) {
        const std::size_t next = bytes.find("\r\n", line);
        const std::string header = bytes.substr(line, next - line);
        const auto colon = header.find(':');
        if (colon != std::string::npos) {
            std::string name = header.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t value = colon + 1;
            while (value < header.size() && header[value] == ' ') ++value;
            // A repeated header keeps its last value.
            reply.headers[name] = header.substr(value);
        }
        line = next + 2;
    }
    reply.body = bytes.substr(end + 4);
    return reply;
}

}  // namespace

std::optional<RawReply> exchange(std::uint16_t port, const std::string& bytes, std::chrono::milliseconds timeout) {
    Socket socket;
    const sockaddr_in address = loopback(port);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the test process.
        const ssize_t n = ::send(socket.fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return std::nullopt;
        sent += static_cast<std::size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // poll takes a negative timeout as "wait forever", so a passed deadline must be caught
        // before the call.
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{socket.fd(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n < 0) return std::nullopt;
        // The server's close is the only end-of-reply mark: a connection kept open runs into the
        // deadline and yields nothing.
        if (n == 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return parse(received);
}

std::string postBytes(std::uint16_t port, const std::string& path, const std::string& body,
                      const std::map<std::string, std::string>& headers) {
    std::string bytes = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n" + body;
}

std::uint16_t freePort() {
    Socket socket;
    // Port 0 lets the kernel choose, and getsockname writes its choice back into address. A failed
    // bind gives 0.
    sockaddr_in address = loopback(0);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;
    socklen_t length = sizeof address;
    ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace voxwell::test
