// A loopback HTTP/1.1 server for tests: it takes one request per connection, records exactly what
// arrived, and answers what the test scripted (a reply, raw bytes, a delay, a close without a
// reply, a reset). Its own threads serve; any test thread may script it and read its records.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace voxwell::test {

struct ReceivedRequest {
    /// Every byte of the request as it arrived: head, blank line and body.
    std::string raw;
    std::string requestLine;
    /// Header fields in the order received, names and values as sent (values trimmed).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// The first field of that name, compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedReply {
    enum class Ending { close, reset };

    int status = 200;
    /// Empty: a standard reason phrase for the status.
    std::string reason;
    /// Written in this order after the status line.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Adds "Content-Length" for the body; without it the body ends when the connection closes.
    bool contentLength = true;
    /// Exact bytes to send instead of a formatted reply.
    std::optional<std::string> raw;
    /// Sends nothing at all: the connection just ends after the request was read.
    bool silent = false;
    /// Waits this long after reading the request, before answering (ends early on shutdown).
    std::chrono::milliseconds delay{0};
    /// How the connection ends after the reply: an orderly close or a reset (RST).
    Ending ending = Ending::close;

    static ScriptedReply withStatus(int status, std::string body = {});
    static ScriptedReply closeWithoutReply();
    static ScriptedReply resetWithoutReply();
    static ScriptedReply rawBytes(std::string bytes, Ending ending = Ending::close);
};

class ScriptedHTTPServer {
public:
    using Responder = std::function<ScriptedReply(const ReceivedRequest&)>;

    /// Listens on 127.0.0.1 at a free port. Replies come from the queue, in order; when it is
    /// empty, from the responder; without one, a 500.
    ScriptedHTTPServer();
    ~ScriptedHTTPServer();
    ScriptedHTTPServer(const ScriptedHTTPServer&) = delete;
    ScriptedHTTPServer& operator=(const ScriptedHTTPServer&) = delete;

    std::uint16_t port() const { return port_; }

    void enqueue(ScriptedReply reply);
    void setResponder(Responder responder);

    /// The requests read so far, in the order they were read.
    std::vector<ReceivedRequest> requests() const;
    /// Waits until at least `count` requests were read; false when `timeout` passed first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void acceptLoop();
    void serve(int connection);
    ScriptedReply nextReply(const ReceivedRequest& request);

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::deque<ScriptedReply> queue_;
    Responder responder_;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

/// A loopback port on which nothing listens (bound once to find it, then released).
std::uint16_t unusedLoopbackPort();

}  // namespace voxwell::test
