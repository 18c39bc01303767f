// Load on the loopback server over real sockets: requests per second and latency percentiles with
// 1, 16 and 64 concurrent clients (each request on its own connection, as the helper does), the
// server's memory at 64 open connections, and the parser alone.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VoxwellMCP/service/HTTPParse.h"
#include "VoxwellMCP/service/LoopbackHTTPServer.h"

namespace {

using namespace std::chrono_literals;
using voxwell::mcp::HTTPParse;
using voxwell::mcp::HTTPRequest;
using voxwell::mcp::HTTPResponse;
using voxwell::mcp::LoopbackHTTPServer;
using Clock = std::chrono::steady_clock;

// Plain blocking sockets drive a server living in the same process. One exchange opens a
// connection, sends the request and reads until the peer closes; runLoad repeats that from several
// threads and turns the timings into counters, for both the real server and a bare accept loop.
// The memory run holds unfinished requests open instead, and the parser run uses the request text
// with no socket. The body must be defined before the request, which takes its size and text
// during static initialisation.
const std::string body = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"list_recordings","arguments":{}}})";

const std::string request =
    "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:41873\r\nContent-Type: application/json\r\nAccept: application/json\r\n"
    "MCP-Protocol-Version: 2025-11-25\r\n"
    "Authorization: VoxwellHMAC client=q8E0xB3vKz9QmWn4YpLr2A,pub=2jRkqV9mYb8mQWzq0b3n2xS1KqRtE4hH7cVuV7pQ0yA,"
    "pairing=mC3cYt8yOq0ZbnQyQkM2s2oXv5f9Qh0bAq1mWq5zP8w,ts=1766355000,nonce=Zx3l0Q2t9V8rYpA1bC4dEf,"
    "mac=R2VfN0vZ1kq8xW4yHc9Jm3pQ7tL5sB2aD6eF0gH1iJk\r\nContent-Length: " +
    std::to_string(body.size()) + "\r\n\r\n" + body;

// The handler returns a fixed short reply, so the load figures hold no tool work. Callers learn
// the port from what start() returns.
std::unique_ptr<LoopbackHTTPServer> makeServer() {
    return std::make_unique<LoopbackHTTPServer>(0, 10s, 30s, 256, nullptr, [](const HTTPRequest&) {
        return HTTPResponse{200, {{"Content-Type", "application/json"}}, R"({"jsonrpc":"2.0","id":7,"result":{}})"};
    });
}

// The caller owns the returned descriptor and must close it. A failed socket() also ends in -1,
// because connect then fails on the bad descriptor.
int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// One request on its own connection; false when no whole reply came back.
bool exchange(std::uint16_t port) {
    const int fd = connectTo(port);
    if (fd < 0) return false;
    // A partial send counts as a failure. MSG_NOSIGNAL turns a write to a closed peer into an
    // error return, where SIGPIPE would end the whole benchmark.
    bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    char reply[4096];
    std::size_t received = 0;
    // The reply's end is the peer closing the connection: recv returns 0 then, and a negative
    // count marks the exchange as failed. A server that kept the connection open would leave this
    // loop waiting. The buffer is overwritten each time, as only the total matters.
    for (;;) {
        const ssize_t count = ::recv(fd, reply, sizeof reply, 0);
        if (count <= 0) {
            ok = ok && count == 0;
            break;
        }
        received += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return ok && received > 0;
}

// Reads the resident size from Linux's procfs, or gives 0 when the entry can't be found. Each pass
// takes a line's first word and skips the rest, so the next read starts at the next key.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

/// Runs `clients` threads that each send one request per connection for two seconds.
void runLoad(benchmark::State& state, std::uint16_t port) {
    const auto clients = static_cast<int>(state.range(0));
    const auto span = 2s;
    for (int i = 0; i < 200; ++i) exchange(port);  // warms the server's threads up

    for (auto _ : state) {
        // One list per client, all created before any thread starts, lets each thread append
        // without a lock and keeps its reference valid.
        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::atomic<long> failures{0};
        const auto start = Clock::now();
        const auto end = start + span;
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                auto& mine = latencies[static_cast<std::size_t>(c)];
                // Room for 50,000 requests a second over the two seconds, so the list need not
                // reallocate between timed requests.
                mine.reserve(100000);
                while (Clock::now() < end) {
                    const auto before = Clock::now();
                    if (!exchange(port)) failures.fetch_add(1);
                    mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
                }
            });
        }
        for (auto& thread : threads) thread.join();
        // Measured after the joins rather than taken as two seconds, since a request begun just
        // before the deadline still runs to its end.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);

        std::vector<double> all;
        for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
        std::sort(all.begin(), all.end());
        // Rounds down to a sample in the sorted list: with 1,000 samples, 0.99 * 999 = 989.01
        // picks index 989. An empty list gives 0, which also avoids size() - 1 wrapping round.
        const auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * double(all.size() - 1))]; };
        // Failed exchanges are timed as well, so they are part of this rate and of the
        // percentiles.
        state.counters["requests_per_s"] = double(all.size()) / seconds;
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
        state.counters["failed"] = double(failures.load());
    }
}

void BM_LoopbackRequests(benchmark::State& state) {
    auto server = makeServer();
    runLoad(state, server->start());
}
// A single iteration already lasts two seconds, and UseManualTime makes the library take the time
// that runLoad sets.
BENCHMARK(BM_LoopbackRequests)->ArgName("clients")->Arg(1)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// What the machine itself allows: one thread that accepts, reads once, writes and closes, with no
/// parsing, deadlines or hand-off. The figures above read best next to these.
void BM_ReferenceBlockingLoop(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname writes it back here for runLoad.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::listen(listener, 4096);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size);
    // Same status, header and body as makeServer's handler, serialised once so the loop only
    // copies bytes out.
    const std::string reply = HTTPResponse{200, {{"Content-Type", "application/json"}}, R"({"jsonrpc":"2.0","id":7,"result":{}})"}.serialize();
    // The thread uses the listener and the reply by reference, so it must be joined before this
    // function returns.
    std::thread serving([&] {
        char buffer[4096];
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            // The shutdown below makes the blocked accept fail, which is how this thread ends.
            if (connection < 0) return;
            ::recv(connection, buffer, sizeof buffer, 0);
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    });
    runLoad(state, ntohs(local.sin_port));
    ::shutdown(listener, SHUT_RDWR);
    // Joining before the close keeps the loop from calling accept on a descriptor number that is
    // already closed or reused.
    serving.join();
    ::close(listener);
}
BENCHMARK(BM_ReferenceBlockingLoop)->ArgName("clients")->Arg(1)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ServerMemoryAt64Connections(benchmark::State& state) {
    auto server = makeServer();
    const std::uint16_t port = server->start();
    // Warming up first puts the memory claimed by early requests into the "before" figure, not
    // into the per-connection cost.
    for (int i = 0; i < 200; ++i) exchange(port);
    for (auto _ : state) {
        std::this_thread::sleep_for(100ms);
        // Server and clients share this process, so the reading covers both sides.
        const long before = residentKilobytes();
        std::vector<int> open;
        for (int i = 0; i < 64; ++i) {
            const int fd = connectTo(port);
            // Half a header block each: accepted, read and held in phase headers.
            const std::string_view partial = std::string_view(request).substr(0, 300);
            // 300 bytes end inside the Authorization header, so the blank line that closes the
            // headers is not sent and the request stays incomplete.
            if (fd >= 0) ::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
            open.push_back(fd);
        }
        // Gives the server's threads time to accept and read all the connections before memory is
        // read again.
        std::this_thread::sleep_for(300ms);
        const long after = residentKilobytes();
        state.counters["rss_before_kB"] = double(before);
        state.counters["rss_delta_kB"] = double(after - before);
        // Kilobytes to bytes, shared over 64 connections: a growth of 640 kB gives 10,240 bytes
        // each.
        state.counters["bytes_per_connection"] = double(after - before) * 1024.0 / 64.0;
        for (const int fd : open) ::close(fd);
    }
}
BENCHMARK(BM_ServerMemoryAt64Connections)->Iterations(1)->Unit(benchmark::kMillisecond);

// The text holds the whole body its Content-Length announces, so each call sees a complete
// request.
void BM_ParseRequest(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(HTTPParse::parse(request, HTTPParse::headerWindow, HTTPParse::largestBody));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(request.size()));
}
BENCHMARK(BM_ParseRequest);

}  // namespace

BENCHMARK_MAIN();
