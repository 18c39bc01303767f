// Load on the whole app-side service over real sockets: 64 client threads, each a different
// allowed Claude app with its own pairing key, send signed tools/call requests (list_recordings
// and get_transcript in turn, one connection each, as the helper does) to the loopback server,
// endpoint, registry, replay guard and MCP server in this process. Every reply must come back
// with status 200 and a valid reply MAC; the counters give requests per second, latency
// percentiles, errors, lost replies and the resident memory after warm-up and at the end.
//
//   bench_service_load_bench             a short run (3 s)
//   bench_service_load_bench 30          30 s, as run by hand
//
// The replay window here is 2 s (the app uses 121 s), so that the nonces held reach their steady
// state within the run and the memory figures show what the service itself keeps per request.
#include <benchmark/benchmark.h>

#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellMCP/protocol/MCPLibrary.h"
#include "VoxwellMCP/protocol/MCPServer.h"
#include "VoxwellMCP/service/LoopbackHTTPServer.h"
#include "VoxwellMCP/service/MCPEndpoint.h"
#include "VoxwellMCP/service/PairingRegistry.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace voxwell;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The run length in seconds. main may replace it before any benchmark runs, and it isn't written
// after that, so it needs no lock.
double runSeconds = 3;
// Credentials, latency lists and threads all exist once per client and share the same index, so a
// client's thread can find its own without locking.
constexpr int clients = 64;

/// Twenty recordings, each with a transcript of 300 turns, built once.
class MemoryLibrary final : public mcp::MCPLibrary {
public:
    // The clock t runs on through words and turns: a turn takes 12 x 0.4 = 4.8 s, so 300 turns end
    // at about 1,440 s, within the stated 1,800 s. Creation times step back one day per recording,
    // so the list is ordered newest first.
    MemoryLibrary() {
        for (int r = 0; r < 20; ++r) {
            mcp::MCPTranscript transcript;
            mcp::MCPRecordingSummary& summary = transcript.summary;
            summary.id = platform::Uuid::random();
            summary.title = "Weekly sync " + std::to_string(r);
            summary.createdAt = platform::Instant{1.77e9 - r * 86400.0};
            summary.duration = 1800;
            summary.tags = {"Work"};
            summary.speakers = {{"S1", 1, "Alex", mcp::MCPNameStatus::named, std::nullopt, true, std::nullopt},
                                {"S2", 2, "Sam", mcp::MCPNameStatus::autoLabelled, std::nullopt, false, std::nullopt}};
            double t = 0;
            for (int i = 0; i < 300; ++i) {
                core::Turn turn;
                turn.id = core::Turn::stableID(i);
                turn.speakerKey = i % 2 ? "S2" : "S1";
                for (int w = 0; w < 12; ++w, t += 0.4) {
                    turn.words.push_back(core::TimedWord{"word" + std::to_string(w), {t, t + 0.3}, false});
                }
                // Taken from the words once they are all in place: the first turn runs from 0 to
                // about 4.7 s, and the next starts at about 4.8 s.
                turn.range = {turn.words.front().range.start, turn.words.back().range.end};
                transcript.document.turns.push_back(std::move(turn));
            }
            // Stored as shared pointers to const, so many requests can read one transcript at once
            // without a lock or a copy. The reference summary points into the moved object, so it
            // must not be used after this.
            recordings_.push_back(std::make_shared<const mcp::MCPTranscript>(std::move(transcript)));
        }
    }
    // Copies summaries only, never turns. The total is the size of the whole library, not of the
    // page: offset 15 with limit 10 gives 5 items and a total of 20, and an offset of 20 or more
    // gives no items.
    mcp::MCPRecordingPage recordings(const mcp::MCPRecordingQuery& query) override {
        mcp::MCPRecordingPage page;
        page.total = static_cast<std::int64_t>(recordings_.size());
        for (std::int64_t i = query.offset; i < page.total && i < query.offset + query.limit; ++i) {
            page.items.push_back(recordings_[static_cast<std::size_t>(i)]->summary);
        }
        return page;
    }
    // A linear scan, cheap for twenty entries. An unknown id gives null, and the caller shares
    // ownership of what is found.
    std::shared_ptr<const mcp::MCPTranscript> transcript(const platform::Uuid& id) override {
        for (const auto& recording : recordings_) {
            if (recording->summary.id == id) return recording;
        }
        return nullptr;
    }
    std::string firstID() const { return recordings_.front()->summary.id.text(); }

private:
    std::vector<std::shared_ptr<const mcp::MCPTranscript>> recordings_;
};

// Reads the resident size that Linux reports in kB, so 2,048 becomes 2. Where the file or the
// entry is missing, the result is 0.
double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        // Drops the rest of the line, so the next word read is again a key and not part of a
        // value.
        status.ignore(4096, '\n');
    }
    return 0;
}

/// One signed request on its own connection; the status and body, or status 0 when the reply was lost.
std::pair<int, std::string> exchange(std::uint16_t port, const std::string& bytes) {
    // A failed socket call needs no branch of its own: connect then fails on the bad descriptor,
    // the reply stays empty, and the request counts as lost.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // could end the whole benchmark. A partial send also counts as a failure, since the byte count
    // must match.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        char buffer[65536];
        // Reads until the peer closes, without looking at Content-Length, so the server must close
        // the connection after its reply. The 10 s limit applies to each wait, not to the whole
        // exchange, and bytes received before a timeout are kept.
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 10'000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const auto end = reply.find("\r\n\r\n");
    // The shortest usable status line start is "HTTP/1.1 200", 12 characters, with the code at
    // offset 9 after "HTTP/1.1 ". Checking the length first keeps that offset inside the string.
    // The second value returned is the whole reply, headers included, and the caller cuts out the
    // body.
    if (end == std::string::npos || reply.size() < 12) return {0, {}};
    return {std::atoi(reply.c_str() + 9), reply};
}

// Finds the first exact, case-sensitive match that follows a line break, so the status line can't
// match. The 4 covers the leading CR LF and the colon and space after the name. A missing header
// gives an empty string.
std::string headerValue(const std::string& reply, const std::string& name) {
    const auto at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const auto start = at + 4 + name.size();
    return reply.substr(start, reply.find("\r\n", start) - start);
}

// Keys, library and server are set up once, outside the measured time. Each client thread then
// sends its next request only after the last one has ended, so at most 64 are in flight and a
// slower service lowers the request rate instead of building a queue.
void BM_SignedToolCalls(benchmark::State& state) {
    const std::string appKey = mcp::PairingCrypto::newPrivateKey();
    const std::string appPublic = *mcp::PairingCrypto::derivedPublicKey(appKey);
    std::vector<mcp::ClientCredentials> paired;
    std::vector<mcp::AllowedClient> allowed;
    for (int c = 0; c < clients; ++c) {
        const std::string privateKey = mcp::PairingCrypto::newPrivateKey();
        const std::string publicKey = *mcp::PairingCrypto::derivedPublicKey(privateKey);
        const std::string id = mcp::randomToken(16);
        // The pairing ID must exist before the session key, which is derived from it. Both the
        // allowed list and the client's credentials carry the same value.
        const std::string pairing =
            mcp::PairingCrypto::pairingID(id, publicKey, appPublic, mcp::randomToken(16), mcp::randomToken(16));
        allowed.push_back({id, "Claude " + std::to_string(c), publicKey, pairing, platform::Instant::now()});
        // The client's key comes from its private key and the app's public key. The registry is
        // given the opposite halves, the app's private key and the client's public key.
        paired.push_back({id, publicKey, pairing,
                          *mcp::PairingCrypto::sessionKey(privateKey, appPublic, id, publicKey, appPublic, pairing)});
    }
    auto library = std::make_shared<MemoryLibrary>();
    auto endpointState = std::make_shared<mcp::EndpointState>(false);
    // The time given lies 5 s in the past, so the requests signed below carry later times.
    endpointState->setServing(true, platform::Instant::now().advanced(-5));
    std::atomic<std::uint16_t> port{0};
    struct NoLog final : mcp::EndpointLog {
        void write(mcp::LogLevel, std::string_view) override {}
    };
    // The endpoint is built before the server has a port, so it gets a callback that reads the
    // atomic when called, and not a number that would still be 0.
    auto endpoint = std::make_shared<mcp::MCPEndpoint>(
        [&port] { return port.load(); }, endpointState, mcp::PairingRegistry::create(appKey, allowed),
        std::make_shared<mcp::ReplayGuard>(2, 1'000'000), std::make_shared<mcp::MCPServer>("1.0.0", library),
        [] { return platform::Instant::now(); }, std::make_shared<NoLog>());
    mcp::LoopbackHTTPServer server(0, 10s, 30s, 256, nullptr,
                                   [endpoint](const mcp::HTTPRequest& request) { return endpoint->handle(request); });
    // Must come before the clients start: they connect to this port and also put it in the Host
    // header and the signature.
    port = server.start();

    const std::string bodies[2] = {
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_recordings","arguments":{"limit":10}}})",
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_transcript","arguments":{"recording_id":")" +
            library->firstID() + R"("}}})"};

    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<std::int64_t> errors{0}, lost{0};
        // The outer vector has its full size before any thread starts, and each thread appends
        // only to its own inner list. That is why no lock is needed; the lists are read only after
        // the threads are joined.
        std::vector<std::vector<double>> latencies(clients);
        double warmRSS = 0;
        // Declared after the flag, counters and lists that the threads use by reference, so it is
        // destroyed, and its threads joined, before them.
        std::vector<std::jthread> threads;
        const auto started = Clock::now();
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                // Even rounds list recordings and odd rounds fetch a transcript. The flag is
                // looked at only between requests, so one already under way is finished and
                // counted.
                for (std::size_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                    const std::string& body = bodies[i % 2];
                    // A fresh nonce for each request, as the replay guard would see a repeated one
                    // as a replay. It is kept because the reply's MAC is checked against it.
                    const std::string nonce = mcp::MessageAuth::makeNonce();
                    const std::string bytes =
                        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port.load()) +
                        "\r\nContent-Type: application/json\r\nAuthorization: " +
                        mcp::MessageAuth::sign(body, paired[c], port.load(), platform::Instant::now(), nonce) +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                    // The clock starts after signing, so latency covers connecting, sending and
                    // reading to the close, but not the client's own signing or checking. Those
                    // still lower the requests per second.
                    const auto sent = Clock::now();
                    const auto [status, reply] = exchange(port.load(), bytes);
                    // Recorded before the outcome is known, so lost and failed requests are also
                    // part of the request count and the percentiles.
                    latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (status == 0) {
                        ++lost;
                        continue;
                    }
                    const std::string replyBody = reply.substr(reply.find("\r\n\r\n") + 4);
                    if (status != 200 || !mcp::MessageAuth::verifyResponse(headerValue(reply, "X-Voxwell-MAC"), status,
                                                                           replyBody, nonce, paired[c].key)) {
                        ++errors;
                    }
                }
            });
        }
        // The warm-up is a third of the run, at most 2 s: 1 s for a 3 s run, 2 s for a 30 s run.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(2.0, runSeconds / 3)));
        warmRSS = residentMB();
        std::this_thread::sleep_until(started + std::chrono::duration<double>(runSeconds));
        // The flag must be set before the clear, which joins the threads. They don't watch the
        // jthread stop token, so without the flag the join would never return.
        stop = true;
        threads.clear();
        // Measured after the join, so the time includes the last requests that the counts include.
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        // Read before the latencies are copied into one list, so that copy doesn't add to the
        // figure.
        const double endRSS = residentMB();

        std::vector<double> all;
        for (const auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
        std::sort(all.begin(), all.end());
        // Needs the sorted list. The position is cut to a whole number: with 50 samples, p99 gives
        // 49.5, so index 49, the largest. The min keeps the index in range, and no samples give 0.
        const auto percentile = [&](double p) {
            return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
        };
        // The work happens in other threads, so the wall time is handed over by hand. This goes
        // with UseManualTime in the registration.
        state.SetIterationTime(elapsed);
        state.counters["requests"] = static_cast<double>(all.size());
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / elapsed;
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p90_ms"] = percentile(0.90);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = all.empty() ? 0 : all.back();
        state.counters["errors"] = static_cast<double>(errors.load());
        state.counters["lost"] = static_cast<double>(lost.load());
        state.counters["rss_warm_MB"] = warmRSS;
        state.counters["rss_end_MB"] = endRSS;
        if (errors.load() != 0 || lost.load() != 0) state.SkipWithError("errors or lost replies");
    }
    server.stop();
}
BENCHMARK(BM_SignedToolCalls)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // A plain number as the first argument is the run time in seconds; the rest goes to the library.
    if (argc > 1 && std::string(argv[1]).find_first_not_of("0123456789.") == std::string::npos) {
        runSeconds = std::max(1.0, std::atof(argv[1]));
        // Moves the program name over the number, so "bench 30 --flag" reaches the library as
        // "bench --flag". This has to happen before Initialize reads the arguments.
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
