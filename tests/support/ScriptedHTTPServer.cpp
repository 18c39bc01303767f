// Included by its own folder: the support library sees tests/ only through its users.
#include "support/ScriptedHTTPServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace voxwell::test {
namespace {

// One acceptor thread takes connections and starts a thread for each; that thread reads a request,
// records it, picks a reply, waits out its delay, sends it and ends the connection. A single mutex
// guards the reply queue, the responder, the records, the thread list and the stop flag, and one
// condition variable announces both new records and shutdown. Blocking waits on sockets also watch
// a pipe. The destructor writes one byte to it that nobody reads, so the pipe stays readable and
// wakes every thread that polls it.
constexpr std::size_t maxRequestBytes = 64 << 20;
// Limits each wait for more bytes, not the whole request: a client that sends something every nine
// seconds is still read.
constexpr int readTimeoutMillis = 10'000;

// The size check comes first because std::equal reads b as far as a is long. Only A to Z are
// folded, whatever the locale, so "content-length" matches "Content-Length" and bytes outside
// ASCII must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Gives a view into the caller's bytes, which must outlive it. Text made only of blanks becomes
// empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A status outside the list, such as 418, gets the placeholder phrase, so the status line still
// has three parts.
std::string reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Loops because send may take only part: if 6 of 10 bytes go out, the next pass offers the last 4.
// MSG_NOSIGNAL turns a vanished client into an error return; without it SIGPIPE could end the
// whole test process.
void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;  // the client went away; nothing more to say
        bytes.remove_prefix(std::size_t(sent));
    }
}

// Reads one request: the head up to the blank line, then Content-Length bytes of body.
std::optional<ReceivedRequest> readRequest(int fd, int wake) {
    ReceivedRequest request;
    std::size_t headEnd = std::string::npos;
    // Both marks stay at npos until the blank line has arrived, so the completion test below
    // cannot pass on a partial head.
    std::size_t wanted = std::string::npos;
    char buffer[16384];
    for (;;) {
        if (headEnd == std::string::npos) {
            const auto end = request.raw.find("\r\n\r\n");
            if (end != std::string::npos) {
                // For "GET / HTTP/1.1\r\nA: b\r\n\r\n" end is 20 and headEnd is 24. The view taken
                // next covers the first 20 bytes, so the last header line has no line break of its
                // own and the loop must accept npos there.
                headEnd = end + 4;
                // This view points into raw and would dangle after the next append; everything
                // kept from it is copied into strings first.
                std::string_view head(request.raw.data(), end);
                const auto firstBreak = head.find("\r\n");
                request.requestLine = std::string(head.substr(0, firstBreak));
                std::string_view rest =
                    firstBreak == std::string_view::npos ? "" : head.substr(firstBreak + 2);
                while (!rest.empty()) {
                    const auto lineEnd = rest.find("\r\n");
                    const auto line = rest.substr(0, lineEnd);
                    rest = lineEnd == std::string_view::npos ? "" : rest.substr(lineEnd + 2);
                    const auto colon = line.find(':');
                    if (colon == std::string_view::npos) continue;
                    request.headers.emplace_back(std::string(line.substr(0, colon)),
                                                 std::string(trimmed(line.substr(colon + 1))));
                }
                const auto length = request.header("Content-Length");
                // A missing or non-numeric length counts as 0, so the request ends with its head.
                // An overflowing number comes back as the largest value, and the clamp below keeps
                // the sum from wrapping round.
                const auto declared = length ? std::strtoull(length->c_str(), nullptr, 10) : 0;
                wanted = headEnd + std::min<std::size_t>(declared, maxRequestBytes);
            }
        }
        // One recv can bring more than was declared, hence "at least". The surplus stays in raw,
        // while body is cut to the declared length.
        if (headEnd != std::string::npos && request.raw.size() >= wanted) break;
        // Also stops a head whose blank line never comes.
        if (request.raw.size() > maxRequestBytes) return std::nullopt;
        pollfd ready[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // Polling first keeps the blocking recv from outliving a shutdown. A timeout, a poll error
        // or the wake pipe gives up the request, even if client bytes are ready too.
        if (::poll(ready, 2, readTimeoutMillis) <= 0 || ready[1].revents != 0) return std::nullopt;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the client closed before the request was complete; the partial bytes are
        // dropped and never recorded.
        if (got <= 0) return std::nullopt;
        request.raw.append(buffer, std::size_t(got));
    }
    request.body = request.raw.substr(headEnd, wanted - headEnd);
    return request;
}

// Status 200 with body "hi" gives "HTTP/1.1 200 OK", then "Content-Length: 2", a blank line and
// "hi". Scripted headers are written unchanged, so a test supplying its own Content-Length must
// turn contentLength off or the field appears twice.
std::string formatted(const ScriptedReply& reply) {
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                        (reply.reason.empty() ? reasonFor(reply.status) : reply.reason) + "\r\n";
    for (const auto& [name, value] : reply.headers) bytes += name + ": " + value + "\r\n";
    if (reply.contentLength) {
        bytes += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    bytes += "\r\n";
    bytes += reply.body;
    return bytes;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

ScriptedReply ScriptedReply::withStatus(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::closeWithoutReply() {
    ScriptedReply reply;
    reply.silent = true;
    return reply;
}

ScriptedReply ScriptedReply::resetWithoutReply() {
    ScriptedReply reply;
    reply.silent = true;
    reply.ending = Ending::reset;
    return reply;
}

// Once raw is set, even to an empty string, serve ignores the status, headers and body.
ScriptedReply ScriptedReply::rawBytes(std::string bytes, Ending ending) {
    ScriptedReply reply;
    reply.raw = std::move(bytes);
    reply.ending = ending;
    return reply;
}

// The socket is listening before the constructor returns, so a client may connect at once. Each
// failure closes what is open by hand, because the destructor does not run when a constructor
// throws.
ScriptedHTTPServer::ScriptedHTTPServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname below finds out which port it took.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("bind/listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error("pipe");
    }
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Started last, since the loop uses the listener and the pipe straight away.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedHTTPServer::~ScriptedHTTPServer() {
    {
        // Setting the flag under the lock means a thread about to wait out a delay either sees it
        // or gets the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    const char wake = 'x';
    (void)!::write(wakeWrite_, &wake, 1);
    // The acceptor must finish first: it alone adds to connections_, so the list can then be
    // walked without the lock. Holding the lock here would deadlock with connection threads that
    // need it. The descriptors are closed only after all of them have ended.
    acceptor_.join();
    for (auto& connection : connections_) connection.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void ScriptedHTTPServer::enqueue(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(reply));
}

void ScriptedHTTPServer::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<ReceivedRequest> ScriptedHTTPServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ScriptedHTTPServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Records are only ever added, so a count once reached stays reached; a count of 0 succeeds at
    // once.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void ScriptedHTTPServer::acceptLoop() {
    for (;;) {
        pollfd ready[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents != 0) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::lock_guard lock(mutex_);
        // Checked under the same lock that guards the thread list, so no connection thread is
        // started once shutdown has begun.
        if (stopping_) {
            ::close(connection);
            return;
        }
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

ScriptedReply ScriptedHTTPServer::nextReply(const ReceivedRequest& request) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
            ScriptedReply reply = std::move(queue_.front());
            queue_.pop_front();
            return reply;
        }
        responder = responder_;
    }
    // Called on a copy and outside the lock, so a responder may itself use enqueue or requests.
    // Several connections can call it at once, so state it shares needs its own protection.
    if (responder) return responder(request);
    return ScriptedReply::withStatus(500);
}

void ScriptedHTTPServer::serve(int connection) {
    auto request = readRequest(connection, wakeRead_);
    if (!request) {
        ::close(connection);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the answer goes out: a client that has its reply can rely on the request
        // being in requests().
        requests_.push_back(*request);
    }
    changed_.notify_all();
    const ScriptedReply reply = nextReply(*request);
    if (reply.delay.count() > 0) {
        std::unique_lock lock(mutex_);
        // The condition is also notified for each new request; the predicate makes those wake-ups
        // go back to waiting for the rest of the delay.
        changed_.wait_for(lock, reply.delay, [this] { return stopping_; });
    }
    if (!reply.silent) sendAll(connection, reply.raw ? *reply.raw : formatted(reply));
    if (reply.ending == ScriptedReply::Ending::reset) {
        // A zero linger time makes close send RST instead of FIN.
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        ::shutdown(connection, SHUT_WR);
        // Drain what the client still sends, so that closing does not turn into a reset.
        char sink[4096];
        pollfd ready[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Ends when the client closes, stays quiet for 200 ms, or the server shuts down.
        while (::poll(ready, 2, 200) > 0 && ready[1].revents == 0 &&
               ::recv(connection, sink, sizeof sink, 0) > 0) {
        }
    }
    ::close(connection);
}

// The socket never listens, so connecting to the port is refused as long as nobody else takes it
// after the close.
std::uint16_t unusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace voxwell::test
