// The loopback server over real sockets on 127.0.0.1, with deadlines of milliseconds.
#include "VoxwellMCP/service/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace voxwell::mcp {

// Stands outside the unnamed namespace because googletest finds it through the namespace of the
// error's own type. With it a failed comparison prints the description.
void PrintTo(const LoopbackError& error, std::ostream* out) { *out << error.description(); }

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// A plain blocking socket client; every wait has a deadline so a fault fails the test, never hangs it.
class Client {
public:
    // closed means recv returned 0, an orderly end; reset stands for a failing recv; timedOut
    // means the client's own deadline passed first.
    enum class End { closed, reset, timedOut };
    struct Reading {
        std::string bytes;
        End end;
    };

    /// Connects to 127.0.0.1:port (or `to`), from the local address `from` when given.
    explicit Client(std::uint16_t port, const char* from = nullptr, const char* to = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The local port stays 0, so the kernel picks one and only the source address is fixed.
        if (from != nullptr) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            // The errno is kept instead of failing here, because some tests expect the connection
            // to be refused. A failed bind also skips the connect below, so the first error is the
            // one reported.
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) error_ = errno;
        }
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        ::inet_pton(AF_INET, to, &remote.sin_addr);
        if (error_ == 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) error_ = errno;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return error_ == 0; }
    int error() const { return error_; }

    // Loops because a blocking send may take just part of the bytes. An error ends it silently:
    // the server may close early on purpose, and the tests judge by what they read back. Empty
    // input sends nothing.
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE would end the whole test process.
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    // Closes the sending half alone: the server sees the end of input while this side can still
    // read a reply.
    void finishSending() { ::shutdown(fd_, SHUT_WR); }

    /// Everything until the server closes the connection.
    Reading readToEnd(std::chrono::milliseconds timeout = 5000ms) {
        // Starts out as timedOut, so the early return at the deadline needs no further assignment
        // and still hands over the bytes read so far.
        Reading reading{{}, End::timedOut};
        const auto deadline = Clock::now() + timeout;
        char chunk[65536];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd waiting{fd_, POLLIN, 0};
            // The test for left <= 0 comes first because poll treats a negative timeout as waiting
            // without limit. The time left is worked out anew on each round, so a trickle of bytes
            // can't stretch the deadline.
            if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) == 0) return reading;
            const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
            if (count > 0) {
                reading.bytes.append(chunk, static_cast<std::size_t>(count));
            } else {
                reading.end = count == 0 ? End::closed : End::reset;
                return reading;
            }
        }
    }

    /// Like readToEnd, but a piece at a time with a pause between, counting the bytes in `received`.
    Reading readSlowly(std::atomic<std::size_t>& received, std::chrono::milliseconds timeout = 20000ms) {
        Reading reading{{}, End::timedOut};
        const auto deadline = Clock::now() + timeout;
        char chunk[16384];
        // Each poll waits at most 100 ms, so the deadline is looked at again even when nothing
        // arrives.
        while (Clock::now() < deadline) {
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) == 0) continue;
            const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
            if (count <= 0) {
                reading.end = count == 0 ? End::closed : End::reset;
                return reading;
            }
            reading.bytes.append(chunk, static_cast<std::size_t>(count));
            received += static_cast<std::size_t>(count);
            // One pause per read of at most 16384 bytes caps the rate: a reply of 16 MiB needs at
            // least 1024 reads and so more than a second. That leaves a test time to act in the
            // middle of a reply.
            std::this_thread::sleep_for(1ms);
        }
        return reading;
    }

    /// True when nothing (no bytes, no close) arrives for `span`.
    bool staysOpenFor(std::chrono::milliseconds span) {
        pollfd waiting{fd_, POLLIN, 0};
        // poll returns 0 just on a timeout; bytes, a close or a reset all make it return earlier.
        // Nothing is read here, so a later readToEnd still gets whatever arrived.
        return ::poll(&waiting, 1, static_cast<int>(span.count())) == 0;
    }

private:
    int fd_ = -1;
    int error_ = 0;
};

/// The handler of the tests: echoes what it got; it can be made to wait until released.
class Recorder {
public:
    // Counts and stores the request before it waits, so awaitCalls sees a handler that is being
    // held. The wait gives up the mutex, which lets several requests be held at the same time.
    HTTPResponse handle(const HTTPRequest& request) {
        std::unique_lock lock(mutex_);
        ++calls_;
        requests_.push_back(request);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holding_; });
        return reply(request);
    }

    // Echoes method and path in a header and the body as the body, so one comparison of the reply
    // shows that all three were parsed and handed over intact.
    static HTTPResponse reply(const HTTPRequest& request) {
        return HTTPResponse{200, {{"X-Echo", request.method + " " + request.path}}, request.body};
    }

    // Must come before the request is sent; a handler already past its wait is not stopped.
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Wakes all held handlers and leaves the recorder open, so later requests pass straight
    // through until the next hold.
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    /// Waits until the handler has been entered `count` times.
    bool awaitCalls(int count, std::chrono::milliseconds timeout = 5000ms) {
        std::unique_lock lock(mutex_);
        // Satisfied by count or more calls, counted since the recorder was made. Returns false on
        // timeout, which the tests assert on.
        return changed_.wait_for(lock, timeout, [&] { return calls_ >= count; });
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    HTTPRequest lastRequest() {
        std::lock_guard lock(mutex_);
        // Needs at least one earlier call, since back() on an empty vector is undefined. Tests
        // read the reply first, which proves the handler has run.
        return requests_.back();
    }

private:
    // Guards the fields below, which the handler's threads and the test thread both use.
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool holding_ = false;
    std::vector<HTTPRequest> requests_;
};

// Builds a complete request whose Content-Length is the byte count of the body: post("/mcp", "{}")
// announces 2.
std::string post(std::string_view path, std::string_view body) {
    return "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string replyTo(std::string_view path, std::string_view body) {
    // Must match Recorder::reply for a POST. Going through serialize adds the fixed headers, so
    // tests can compare whole replies byte for byte. The path is given without a query, as the
    // handler sees it.
    return HTTPResponse{200, {{"X-Echo", "POST " + std::string(path)}}, std::string(body)}.serialize();
}

// A refusal carries no headers of its own and no body, just the status line and what serialize
// adds.
std::string rejection(int status) { return HTTPResponse{status, {}, {}}.serialize(); }

// Defaults for tests that aren't about limits: ten seconds is far longer than their exchanges
// take, and port 0 lets the kernel pick a free port, so tests don't collide. Tests override single
// fields by designated initializers.
struct Options {
    std::chrono::nanoseconds headerDeadline = 10s;
    std::chrono::nanoseconds requestDeadline = 10s;
    int maxConnections = 8;
    std::uint16_t port = 0;
};

class LoopbackHTTPServerTest : public ::testing::Test {
protected:
    // Wires the server to this fixture: failures are collected in failures_ and requests go to
    // recorder_. Both callbacks capture the fixture, so the server must be gone before it; the
    // tests keep it in a local variable, which ends before the fixture does.
    std::unique_ptr<LoopbackHTTPServer> makeServer(Options options = {},
                                                   LoopbackHTTPServer::ListenerFactory factory = platform::makeLoopbackListener) {
        return std::make_unique<LoopbackHTTPServer>(
            options.port, options.headerDeadline, options.requestDeadline, options.maxConnections,
            [this](const LoopbackError& error) {
                // Reports can come from another thread than the test's, so writing and reading the
                // list share this mutex.
                std::lock_guard lock(failuresMutex_);
                failures_.push_back(error);
            },
            [this](const HTTPRequest& request) { return recorder_.handle(request); }, std::move(factory));
    }

    // Returns a copy taken under the lock, so a comparison isn't disturbed by a report arriving
    // meanwhile.
    std::vector<LoopbackError> failures() {
        std::lock_guard lock(failuresMutex_);
        return failures_;
    }

    Recorder recorder_;
    std::mutex failuresMutex_;
    std::vector<LoopbackError> failures_;
};

TEST_F(LoopbackHTTPServerTest, AnswersOneRequestThenCloses) {
    auto server = makeServer();
    const std::uint16_t port = server->start();
    ASSERT_NE(port, 0);

    Client client(port);
    ASSERT_TRUE(client.connected());
    // The query is cut off before the handler sees the path: "/mcp?x=1" is answered as "/mcp".
    client.send(post("/mcp?x=1", R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
    const auto reading = client.readToEnd();
    EXPECT_EQ(reading.end, Client::End::closed);
    EXPECT_EQ(reading.bytes, replyTo("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
    // Header names are stored in lower case, so Content-Type is looked up as content-type.
    EXPECT_EQ(recorder_.lastRequest().headers.at("content-type"), "application/json");
}

TEST_F(LoopbackHTTPServerTest, LargestBodyArrivesWhole) {
    auto server = makeServer();
    Client client(server->start());
    const std::string body(HTTPParse::largestBody, 'b');
    // Sending runs in its own thread so that reading goes on at the same time and neither
    // direction has to wait for the other when a socket buffer is full.
    std::thread sender([&] { client.send(post("/mcp", body)); });
    const auto reading = client.readToEnd();
    sender.join();
    EXPECT_EQ(reading.bytes, replyTo("/mcp", body));
}

TEST_F(LoopbackHTTPServerTest, RefusedRequestsGetTheStatusOnly) {
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // The length of 1048577 is one more than 1048576 and is refused from the header alone, before
    // a body byte is sent. The 17000 padding bytes pass 16384 without a blank line, so the server
    // must refuse while the header block is still unfinished.
    const std::vector<Case> cases = {
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", 400},
        {"bare LF", "GET / HTTP/1.1\n", 400},
        {"POST without length", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 411},
        {"chunked", "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"body too large", "POST /mcp HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413},
        {"header block over 16384 bytes", "GET / HTTP/1.1\r\nX-Pad: " + std::string(17000, 'p'), 431},
    };
    auto server = makeServer();
    const std::uint16_t port = server->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(port);
        client.send(c.request);
        const auto reading = client.readToEnd();
        // A close with request bytes still unread may reach the client as a reset after the reply.
        EXPECT_NE(reading.end, Client::End::timedOut);
        EXPECT_EQ(reading.bytes, rejection(c.status));
    }
    // Counted after all cases: none of the refused requests may have reached the handler.
    EXPECT_EQ(recorder_.calls(), 0);
}

TEST_F(LoopbackHTTPServerTest, SilentClientIsDroppedAtTheHeaderDeadline) {
    auto server = makeServer({.headerDeadline = 100ms, .requestDeadline = 10s});
    const std::uint16_t port = server->start();
    Client silent(port);
    // This client sends two complete header lines but no blank line, so it shows that some
    // progress in the header doesn't lift the deadline.
    Client partial(port);
    partial.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // Taken once both clients are connected, when their deadlines may already be running. That's
    // why the lower bound below is 80 ms and not the full 100.
    const auto start = Clock::now();
    // Reading in turn is fine: both deadlines run at the same time, and the second client just
    // finds its close already waiting.
    for (Client* client : {&silent, &partial}) {
        const auto reading = client->readToEnd(5000ms);
        EXPECT_EQ(reading.end, Client::End::closed);
        EXPECT_EQ(reading.bytes, "");
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 80ms);
    EXPECT_LT(waited, 4000ms);  // long before the request deadline
}

TEST_F(LoopbackHTTPServerTest, PartialBodyIsDroppedAtTheRequestDeadline) {
    auto server = makeServer({.headerDeadline = 100ms, .requestDeadline = 700ms});
    Client client(server->start());
    const auto start = Clock::now();
    // Five of the ten announced bytes: the header block is complete, so the connection leaves the
    // header phase and then stalls in the body.
    client.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n01234");
    EXPECT_TRUE(client.staysOpenFor(350ms));  // the header deadline no longer applies
    const auto reading = client.readToEnd();
    EXPECT_EQ(reading.end, Client::End::closed);
    EXPECT_EQ(reading.bytes, "");
    // The clock started after the connection was made, so the bound stays 50 ms under the request
    // deadline of 700.
    EXPECT_GE(Clock::now() - start, 650ms);
    EXPECT_EQ(recorder_.calls(), 0);
}

TEST_F(LoopbackHTTPServerTest, RequestInHandlingOutlivesBothDeadlines) {
    auto server = makeServer({.headerDeadline = 30ms, .requestDeadline = 60ms});
    Client client(server->start());
    // Must precede the send, or the handler could answer before it is held.
    recorder_.hold();
    client.send(post("/mcp", "{}"));
    ASSERT_TRUE(recorder_.awaitCalls(1));
    // 250 ms is well past both the 30 ms and the 60 ms deadline, counted from a point where the
    // handler is known to be running.
    std::this_thread::sleep_for(250ms);
    recorder_.release();
    const auto reading = client.readToEnd();
    EXPECT_EQ(reading.end, Client::End::closed);
    EXPECT_EQ(reading.bytes, replyTo("/mcp", "{}"));
}

TEST_F(LoopbackHTTPServerTest, AtTheCapTheOldestIdleConnectionMakesRoom) {
    auto server = makeServer({.maxConnections = 2});
    const std::uint16_t port = server->start();
    // With a cap of 2 the third connection needs a place. All are silent so far, hence idle, and
    // first has waited longest.
    Client first(port);
    Client second(port);
    Client third(port);

    const auto evicted = first.readToEnd();
    EXPECT_EQ(evicted.end, Client::End::closed);
    EXPECT_EQ(evicted.bytes, "");
    // Shows that a single connection was given up, not all idle ones.
    EXPECT_TRUE(second.staysOpenFor(200ms));

    third.send(post("/mcp", "3"));
    EXPECT_EQ(third.readToEnd().bytes, replyTo("/mcp", "3"));
    // Second was idle at the cap as well, and must still be usable after the eviction.
    second.send(post("/mcp", "2"));
    EXPECT_EQ(second.readToEnd().bytes, replyTo("/mcp", "2"));
}

TEST_F(LoopbackHTTPServerTest, AtTheCapWithoutIdleConnectionsTheNewOneIsRefused) {
    struct Case {
        const char* name;
        std::string sent;  // puts a connection in phase body or handling
        std::string rest;
    };
    // In the first case "ab" and "cd" together make the announced 4 bytes, so both cases end with
    // the same reply for "abcd".
    const std::vector<Case> cases = {
        {"both reading their body", "POST /mcp HTTP/1.1\r\nContent-Length: 4\r\n\r\nab", "cd"},
        {"both in handling", post("/mcp", "abcd"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own recorder so the call count starts at 0. It is declared before the
        // server because the handler refers to it until the server is destroyed.
        Recorder recorder;
        LoopbackHTTPServer server(0, 10s, 10s, 2, nullptr, [&](const HTTPRequest& request) { return recorder.handle(request); });
        const std::uint16_t port = server.start();
        recorder.hold();
        Client first(port);
        Client second(port);
        first.send(c.sent);
        second.send(c.sent);
        // An empty rest marks the case in handling. There the call count proves the phase; a
        // connection still reading its body gives no sign a client could wait for, hence the pause
        // in the other branch.
        if (c.rest.empty()) {
            ASSERT_TRUE(recorder.awaitCalls(2));
        } else {
            std::this_thread::sleep_for(150ms);  // lets both header blocks be read
        }

        // Neither existing connection is idle, so there is nothing to evict and the newcomer is
        // closed without a byte.
        Client refused(port);
        const auto reading = refused.readToEnd();
        EXPECT_EQ(reading.end, Client::End::closed);
        EXPECT_EQ(reading.bytes, "");

        // Comes before the rest is sent: in the body case the handler then runs without being
        // held, in the other case the two waiting handlers go on.
        recorder.release();
        // Sends nothing when rest is empty, so both cases can share these lines.
        first.send(c.rest);
        second.send(c.rest);
        EXPECT_EQ(first.readToEnd().bytes, replyTo("/mcp", "abcd"));
        EXPECT_EQ(second.readToEnd().bytes, replyTo("/mcp", "abcd"));
    }
}

TEST_F(LoopbackHTTPServerTest, PeerHangingUpMidBodyGetsNoReply) {
    auto server = makeServer();
    Client client(server->start());
    client.send("POST /mcp HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789");
    // Ends the input after 10 of 100 bytes. The socket can still receive, so a reply would be seen
    // if the server wrote one.
    client.finishSending();
    const auto reading = client.readToEnd();
    EXPECT_EQ(reading.end, Client::End::closed);
    EXPECT_EQ(reading.bytes, "");
    EXPECT_EQ(recorder_.calls(), 0);
}

TEST_F(LoopbackHTTPServerTest, OnlyTheFirstOfTwoPipelinedRequestsIsAnswered) {
    auto server = makeServer();
    Client client(server->start());
    // Both requests go out in one buffer, so the second is already there while the first is
    // handled.
    client.send(post("/mcp", "first") + post("/pair", "second"));
    const auto reading = client.readToEnd();
    // Closed and reset both pass, because the second request may still be unread when the server
    // closes.
    EXPECT_NE(reading.end, Client::End::timedOut);
    EXPECT_EQ(reading.bytes, replyTo("/mcp", "first"));
    EXPECT_EQ(recorder_.calls(), 1);
}

TEST_F(LoopbackHTTPServerTest, StopCutsOffAReplyStillBeingWritten) {
    // Far more than the socket buffers take: the rest of the reply is written from the event queue
    // while the client reads slowly, and stop closes the connection beneath that write.
    const std::string reply = HTTPResponse{200, {}, std::string(std::size_t{16} << 20, 'r')}.serialize();
    // Built directly rather than through makeServer because the handler must return this large
    // body instead of an echo. The failure callback is empty.
    LoopbackHTTPServer server(0, 10s, 10s, 8, nullptr, [](const HTTPRequest&) {
        return HTTPResponse{200, {}, std::string(std::size_t{16} << 20, 'r')};
    });
    Client client(server.start());
    client.send(post("/mcp", "{}"));
    // Atomic because the reading thread adds to it while this thread polls it.
    std::atomic<std::size_t> received{0};
    auto reading = std::async(std::launch::async, [&] { return client.readSlowly(received); });
    // Waiting for the first 1 MiB makes sure the reply is under way; about 15 MiB are then still
    // to come. The deadline keeps the loop from running on if the bytes stop.
    const auto deadline = Clock::now() + 10s;
    while (received < (std::size_t{1} << 20) && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    server.stop();
    const Client::Reading result = reading.get();
    EXPECT_NE(result.end, Client::End::timedOut);
    // Less than the whole reply must have arrived, otherwise stop came too late to cut anything.
    EXPECT_LT(result.bytes.size(), reply.size());
    // What did arrive must be an unbroken beginning of the reply: cut short, but not garbled or
    // followed by other bytes.
    EXPECT_EQ(result.bytes, reply.substr(0, result.bytes.size()));
}

TEST_F(LoopbackHTTPServerTest, PeerFromAnotherLoopbackAddressIsClosedUnanswered) {
    auto server = makeServer();
    Client client(server->start(), "127.0.0.2");
    // The kernel completes the handshake before the server sees the peer, so the connect succeeds
    // and the refusal shows itself as a close without a reply.
    ASSERT_TRUE(client.connected()) << "errno " << client.error();
    client.send(post("/mcp", "{}"));
    const auto reading = client.readToEnd();
    EXPECT_NE(reading.end, Client::End::timedOut);
    EXPECT_EQ(reading.bytes, "");
    EXPECT_EQ(recorder_.calls(), 0);
}

TEST_F(LoopbackHTTPServerTest, ListensOn127001Only) {
    auto server = makeServer();
    const std::uint16_t port = server->start();
    Client other(port, nullptr, "127.0.0.2");
    // A listener bound to all addresses would accept this connection; a refusal shows it is bound
    // to the one address.
    EXPECT_EQ(other.error(), ECONNREFUSED);

    const int v6 = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 remote{};
    remote.sin6_family = AF_INET6;
    remote.sin6_port = htons(port);
    remote.sin6_addr = in6addr_loopback;
    // Passes as well on a machine without IPv6, where the socket call already fails and connect is
    // given -1.
    EXPECT_NE(::connect(v6, reinterpret_cast<sockaddr*>(&remote), sizeof remote), 0);
    ::close(v6);
}

/// A socket that listens on 127.0.0.1:port, set up as another program might.
class OtherListener {
public:
    // Port 0 asks the kernel for a free port, which port() then reports. Failures are kept in ok_
    // so the test can assert on them.
    OtherListener(std::uint16_t port, bool reuseAddress) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        if (reuseAddress) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 && ::listen(fd_, 4) == 0;
        // Reads the address back after the bind, because local still holds the requested port,
        // which may be 0.
        socklen_t size = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
    }
    ~OtherListener() { ::close(fd_); }
    bool ok() const { return ok_; }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::uint16_t port_ = 0;
};

TEST_F(LoopbackHTTPServerTest, TakenPortGivesPortInUse) {
    // Both settings matter because SO_REUSEADDR loosens the rules for binding; on Linux it still
    // doesn't let a second socket bind a port on which another one listens.
    for (const bool reuse : {false, true}) {
        SCOPED_TRACE(reuse ? "other socket with SO_REUSEADDR" : "other socket without SO_REUSEADDR");
        OtherListener other(0, reuse);
        ASSERT_TRUE(other.ok());
        auto server = makeServer({.port = other.port()});
        // Caught by hand instead of with EXPECT_THROW, so the error can be compared together with
        // its port.
        try {
            server->start();
            ADD_FAILURE() << "start bound a port that another socket listens on";
        } catch (const LoopbackError& error) {
            EXPECT_EQ(error, LoopbackError::portInUse(other.port()));
        }
    }

    // The same conflict between two of these servers, with the socket options they set themselves.
    auto first = makeServer();
    const std::uint16_t port = first->start();
    auto second = makeServer({.port = port});
    EXPECT_THROW(second->start(), LoopbackError);
}

/// Sockets of this process's network namespace in TIME_WAIT whose local port is `port`.
int timeWaitCount(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Skips the line of column titles.
    std::getline(table, line);
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 06 is TIME_WAIT. The local field is address and port in hexadecimal, split by a
        // colon, so one that ends in ":A391" means port 41873.
        if (state == "06" && std::stoul(local.substr(local.find(':') + 1), nullptr, 16) == port) ++count;
    }
    return count;
}

TEST_F(LoopbackHTTPServerTest, RestartBindsItsPortWhileOldConnectionsLinger) {
    std::uint16_t port = 0;
    {
        auto server = makeServer();
        port = server->start();
        for (int i = 0; i < 3; ++i) {
            Client client(port);
            client.send(post("/mcp", "{}"));
            EXPECT_EQ(client.readToEnd().bytes, replyTo("/mcp", "{}"));
        }
    }
    // The server closed first, so its side of each connection waits in TIME_WAIT on the port.
    for (int i = 0; i < 100 && timeWaitCount(port) == 0; ++i) std::this_thread::sleep_for(10ms);
    // Without a lingering connection the restart below would prove nothing, so the test stops
    // here.
    ASSERT_GT(timeWaitCount(port), 0);

    auto restarted = makeServer({.port = port});
    // Lingering connections on a port block a plain bind on Linux, so this depends on the listener
    // allowing address reuse.
    EXPECT_EQ(restarted->start(), port);
    Client client(port);
    client.send(post("/mcp", "again"));
    EXPECT_EQ(client.readToEnd().bytes, replyTo("/mcp", "again"));
}

/// Stands in front of the real listener: can hold back "ready" or report a failure on demand.
class ScriptedListener final : public platform::TcpListener {
public:
    // Wraps a listener that already exists. The queue is held by reference and has to outlive this
    // object.
    ScriptedListener(platform::EventQueue& queue, std::shared_ptr<platform::TcpListener> real, bool holdReady)
        : queue_(queue), real_(std::move(real)), holdReady_(holdReady) {}

    void setStateHandler(StateHandler handler) override {
        // Shared ownership lets the wrapped listener and a posted failure use the same handler,
        // even after this object is gone. The lambdas capture the pointer and not this for the
        // same reason.
        handler_ = std::make_shared<StateHandler>(std::move(handler));
        real_->setStateHandler([handler = handler_, holdReady = holdReady_](State state, std::error_code error, std::uint16_t port) {
            // Only ready is swallowed, and only when asked for; other states go through, so
            // failures and cancellation still reach the server.
            if (!(holdReady && state == State::ready)) (*handler)(state, error, port);
        });
    }
    void setConnectionHandler(ConnectionHandler handler) override { real_->setConnectionHandler(std::move(handler)); }
    void start() override {
        real_->start();
        // Runs after the real start, so a test that waits for this signal knows the listener has
        // been started. It must be set before start is called.
        if (onStart) onStart();
    }
    void cancel() override { real_->cancel(); }
    std::optional<std::uint16_t> port() const override { return real_->port(); }

    // Posted to the queue rather than called here, so the handler runs on the event queue and not
    // on the test's thread.
    void fail(std::error_code error) {
        queue_.post([handler = handler_, error] { (*handler)(State::failed, error, 0); });
    }

    std::function<void()> onStart;

private:
    platform::EventQueue& queue_;
    std::shared_ptr<platform::TcpListener> real_;
    const bool holdReady_;
    std::shared_ptr<StateHandler> handler_;
};

TEST_F(LoopbackHTTPServerTest, ListenerFailureAfterStartStopsTheServerAndIsReportedOnce) {
    // A weak pointer, so that the test itself doesn't keep the listener alive while the server
    // starts.
    std::weak_ptr<ScriptedListener> scripted;
    auto server = makeServer({}, [&](platform::EventQueue& queue, std::uint16_t port, std::error_code& error) {
        auto listener = std::make_shared<ScriptedListener>(queue, platform::makeLoopbackListener(queue, port, error), false);
        scripted = listener;
        return listener;
    });
    const std::uint16_t port = server->start();
    Client idle(port);
    // Besides checking the connection, the 50 ms give the server time to accept it; its close then
    // arrives as closed and not as a reset.
    ASSERT_TRUE(idle.staysOpenFor(50ms));

    // From here on the test holds the listener, so a second failure can be posted after the server
    // has let go of it.
    const auto listener = scripted.lock();
    ASSERT_TRUE(listener);
    listener->fail(std::error_code(EBADF, std::system_category()));
    EXPECT_EQ(idle.readToEnd().end, Client::End::closed);
    listener->fail(std::error_code(EBADF, std::system_category()));  // no longer the server's listener
    server->stop();
    // Leaves time for a wrong second report to arrive before the list is compared.
    std::this_thread::sleep_for(50ms);
    // EBADF is 9 on Linux. Two failures and a stop have passed, yet the list holds one entry.
    EXPECT_EQ(failures(), std::vector<LoopbackError>{LoopbackError::other("errno 9")});
    EXPECT_EQ(Client(port).error(), ECONNREFUSED);
}

TEST_F(LoopbackHTTPServerTest, StopByTheAppReportsNothing) {
    auto server = makeServer();
    const std::uint16_t port = server->start();
    Client idle(port);  // accepted or still in the backlog: closed or reset, but never left open
    server->stop();
    // A second stop must do no harm and report nothing.
    server->stop();
    EXPECT_NE(idle.readToEnd().end, Client::End::timedOut);
    EXPECT_EQ(failures(), std::vector<LoopbackError>{});
}

TEST_F(LoopbackHTTPServerTest, SecondStartCancelsTheFirstListener) {
    auto server = makeServer();
    const std::uint16_t first = server->start();
    Client idle(first);
    // Gives the server time to accept the connection, so that the second start has one to close.
    ASSERT_TRUE(idle.staysOpenFor(50ms));
    // No stop in between: start itself ends the earlier listener along with its connections, and
    // does so without a failure report.
    const std::uint16_t second = server->start();
    EXPECT_EQ(idle.readToEnd().end, Client::End::closed);
    Client client(second);
    client.send(post("/mcp", "{}"));
    EXPECT_EQ(client.readToEnd().bytes, replyTo("/mcp", "{}"));
    EXPECT_EQ(failures(), std::vector<LoopbackError>{});
}

TEST_F(LoopbackHTTPServerTest, StartStillWaitingFailsWithECANCELEDWhenStartedAgain) {
    // Tells the test thread that the first listener has been started inside the other thread.
    std::promise<void> heldStarted;
    int made = 0;
    auto server = makeServer({}, [&](platform::EventQueue& queue, std::uint16_t port, std::error_code& error)
                                     -> std::shared_ptr<platform::TcpListener> {
        auto real = platform::makeLoopbackListener(queue, port, error);
        // The counter is 0 for the first start, which gets the held listener, and 1 for the
        // second, which gets the real one.
        if (made++ > 0) return real;
        // With ready held back, the first start has nothing to return and keeps waiting.
        auto held = std::make_shared<ScriptedListener>(queue, std::move(real), true);
        held->onStart = [&] { heldStarted.set_value(); };
        return held;
    });
    // Runs in its own thread because this call blocks until the second start cancels it. The
    // future also carries the exception over to get() below.
    auto waiting = std::async(std::launch::async, [&] { return server->start(); });
    const bool started = heldStarted.get_future().wait_for(5s) == std::future_status::ready;
    const std::uint16_t port = server->start();  // also releases the first start if it never got going
    // Asserted after the second start and not before it: the future from std::async blocks in its
    // destructor until the thread ends, so leaving the test while the first start still waits
    // would hang.
    ASSERT_TRUE(started);
    EXPECT_NE(port, 0);
    try {
        waiting.get();
        ADD_FAILURE() << "the first start should have failed";
    } catch (const LoopbackError& error) {
        EXPECT_EQ(error, LoopbackError::other("ECANCELED"));
    }
}

TEST_F(LoopbackHTTPServerTest, ListenerThatCannotBeMadeFailsStartAtOnce) {
    // The factory reports its failure through the error argument and a null pointer. No socket
    // exists, so the port number is never bound.
    auto server = makeServer({.port = 41873}, [](platform::EventQueue&, std::uint16_t, std::error_code& error) {
        error = std::error_code(EMFILE, std::system_category());
        return std::shared_ptr<platform::TcpListener>();
    });
    try {
        server->start();
        ADD_FAILURE() << "start should have failed";
    } catch (const LoopbackError& error) {
        // EMFILE is 24 on Linux and has no name of its own in the mapping, so the number appears.
        EXPECT_EQ(error, LoopbackError::other("errno 24"));
    }
}

std::size_t threadCount() {
    std::size_t count = 0;
    // Linux lists one directory per thread of the process here.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST_F(LoopbackHTTPServerTest, DestructionStopsEverythingAndLeavesNoThread) {
    // Taken before the server exists, so the threads the test runner itself uses cancel out.
    const std::size_t threadsBefore = threadCount();
    auto server = makeServer();
    const std::uint16_t port = server->start();
    for (int i = 0; i < 4; ++i) {
        Client client(port);
        client.send(post("/mcp", "{}"));
        EXPECT_EQ(client.readToEnd().bytes, replyTo("/mcp", "{}"));
    }
    // One connection without a request and one in handling, so destruction meets both kinds.
    Client idle(port);
    Client busy(port);
    recorder_.hold();
    busy.send(post("/mcp", "busy"));
    // Four finished pings and this one make 5, so the busy request is known to be inside the
    // handler.
    ASSERT_TRUE(recorder_.awaitCalls(5));

    std::promise<void> done;
    auto destroyed = done.get_future();
    // Destruction blocks on the held handler, so it runs in a thread of its own while this one
    // looks on.
    std::thread destroyer([&] {
        server.reset();
        done.set_value();
    });
    // The destructor waits for the running handler, and drops every connection meanwhile.
    EXPECT_EQ(destroyed.wait_for(200ms), std::future_status::timeout);
    // Checked before the release: the idle connection has to go while the handler is still
    // running.
    EXPECT_EQ(idle.readToEnd().end, Client::End::closed);
    // Must precede the join, because the destructor can't finish before the handler returns.
    recorder_.release();
    destroyer.join();

    const auto reading = busy.readToEnd();
    EXPECT_EQ(reading.end, Client::End::closed);
    EXPECT_EQ(reading.bytes, "");  // its connection went with the server
    // A joined thread can stay listed a moment longer, until the kernel has reaped it.
    for (int i = 0; i < 100 && threadCount() != threadsBefore; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(Client(port).error(), ECONNREFUSED);
    std::this_thread::sleep_for(50ms);
    // Still 5: the handler wasn't entered again during or after destruction.
    EXPECT_EQ(recorder_.calls(), 5);
    EXPECT_EQ(failures(), std::vector<LoopbackError>{});
}

TEST(LoopbackError, MapsSocketErrors) {
    struct Case {
        std::error_code error;
        LoopbackError expected;
    };
    // EADDRINUSE is recognized in the system and the generic category, and the port appears just
    // in that error. EPERM and EACCES fold into one result. Numbers without a name show as "errno
    // N", even 0, and a category that doesn't hold errno values becomes ENETWORK, whatever its
    // number.
    const std::vector<Case> cases = {
        {{EADDRINUSE, std::system_category()}, LoopbackError::portInUse(41873)},
        {{EADDRINUSE, std::generic_category()}, LoopbackError::portInUse(41873)},
        {{EADDRNOTAVAIL, std::system_category()}, LoopbackError::other("EADDRNOTAVAIL")},
        {{ECANCELED, std::system_category()}, LoopbackError::other("ECANCELED")},
        {{EPERM, std::system_category()}, LoopbackError::notPermitted()},
        {{EACCES, std::system_category()}, LoopbackError::notPermitted()},
        {{EMFILE, std::system_category()}, LoopbackError::other("errno 24")},
        {{0, std::system_category()}, LoopbackError::other("errno 0")},
        {std::make_error_code(std::future_errc::broken_promise), LoopbackError::other("ENETWORK")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.message());
        EXPECT_EQ(LoopbackError::from(c.error, 41873), c.expected);
    }
}

}  // namespace
}  // namespace voxwell::mcp
