// The real helper inside an app bundle, launching the app when no port answers. These run with the
// helper's real waits (poll 0.25 s, switch-off grace 5 s); the other courses of the launch run
// in-process with short waits.
#include "FakeApp.h"
#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellJSON/JSONValue.h"
#include "support/HelperProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace voxwell::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace BridgeMessages = mcp::BridgeMessages;

const std::string initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})";
const std::string toolCall =
    R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"list_recordings","arguments":{}}})";

// The id is fixed at 5, that of toolCall, the one tool call a test here makes.
std::string toolError(std::string_view text) {
    return R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":)" + mcp::JSONValue(text).encoded() +
           R"(,"type":"text"}],"isError":true}})";
}

// A loopback port that refuses connections until `open` is called, then passes every connection
// on to another port: an app whose service comes up late.
class LatePort {
public:
    explicit LatePort(std::uint16_t target) : target_(target) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so the kernel picks a free one and getsockname() reads it
        // back. The number is thus known, and can be given to a helper, while connections are
        // still refused.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Bound but not listening: connections are refused.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("bind failed");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LatePort() {
        // The flag is set before shutdown() wakes the acceptor out of accept4(). The acceptor is
        // joined before the listener is closed, so it cannot use a reused descriptor, and before
        // the pumps are joined, since it is the thread that adds to pumps_.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listener_);
        for (auto& pump : pumps_) pump.join();
    }

    std::uint16_t port() const { return port_; }

    // Call this once at most: assigning to acceptor_ while it holds a running thread would end the
    // program.
    void open() {
        ::listen(listener_, 16);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0 || stopping_) {
                    if (client >= 0) ::close(client);
                    return;
                }
                pumps_.emplace_back([this, client] { pump(client); });
            }
        });
    }

private:
    // Owns the client socket and closes it on each path. Bytes are copied both ways until both
    // sides have ended or nothing has happened for 10 seconds, which also limits how long the
    // destructor waits. If the target refuses, the client just sees its connection close.
    void pump(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(target_);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            bool open[2] = {true, true};
            char buffer[65536];
            while ((open[0] || open[1]) && ::poll(ends, 2, 10'000) > 0) {
                for (int i = 0; i < 2; ++i) {
                    if (!open[i] || !(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t count = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
                    const int other = ends[1 - i].fd;
                    // An end of stream is passed on as a half-close. The other side learns that no
                    // more is coming but can still send, so a finished request does not cut off
                    // its reply.
                    if (count <= 0) {
                        open[i] = false;
                        ends[i].events = 0;
                        ::shutdown(other, SHUT_WR);
                    } else {
                        (void)::send(other, buffer, std::size_t(count), MSG_NOSIGNAL);
                    }
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    std::uint16_t target_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    // Atomic because the destructor writes it while the acceptor thread may be reading it.
    std::atomic<bool> stopping_ = false;
    std::thread acceptor_;
    std::vector<std::thread> pumps_;  // touched by the acceptor only until it is joined
};

class HelperLaunchTest : public ::testing::Test {
protected:
    HelperSandbox sandbox;
    // The process id makes the identifier unique to this run, so neither an installed app nor a
    // parallel test process is taken for the one in this bundle.
    const std::string bundleID = "test.voxwell.helper-launch." + std::to_string(::getpid());
    const fs::path bundle = sandbox.root() / "Voxwell.app";
    const fs::path helper = bundle / "Contents" / "Helpers" / "voxwell-mcp";
    const fs::path app = bundle / "Contents" / "MacOS" / "Voxwell";
    const fs::path pidFile = sandbox.root() / "app.pid";

    // Builds the bundle around a copy of the helper but puts no file at the app's path. Each test
    // decides what is launched from there, and leaving it empty is the case of a missing app.
    void SetUp() override {
        fs::create_directories(helper.parent_path());
        fs::create_directories(app.parent_path());
        fs::copy_file(VOXWELL_MCP_EXE, helper);
        std::ofstream(bundle / "Contents" / "Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << "<key>CFBundleIdentifier</key><string>" << bundleID << "</string>"
            << "<key>CFBundleExecutable</key><string>Voxwell</string></dict></plist>";
    }
    void TearDown() override {
        // The stand-in app leaves by itself; it is not left waiting for that.
        std::ifstream stream(pidFile);
        // If no app ran, the file is missing, the read fails and nothing is killed. The check for
        // a positive number matters because kill() takes zero and negative values as process
        // groups.
        if (pid_t pid = 0; stream >> pid && pid > 0) ::kill(pid, SIGKILL);
    }

    struct Answer {
        std::string line;  // the tool call's reply
        std::string err;
        std::chrono::steady_clock::duration elapsed;
    };
    /// One tool call with standard input kept open, as a Claude app keeps it, until the reply.
    Answer callTool(std::uint16_t port) {
        HelperProcess process(helper, {}, sandbox,
                              {{"VOXWELL_MCP_PORT", std::to_string(port)},
                               {"VOXWELL_TEST_APP_SECONDS", "15"},
                               {"VOXWELL_TEST_APP_PIDFILE", pidFile.string()}});
        process.write(initialize + "\n");
        EXPECT_TRUE(process.readLine(10s));
        // The clock starts after the initialize reply, so the helper's own start-up is not part of
        // the measured time.
        const auto sent = std::chrono::steady_clock::now();
        process.write(toolCall + "\n");
        Answer answer;
        // A reply that does not come within 30 seconds becomes an empty line, which fails the
        // caller's comparison.
        answer.line = process.readLine(30s).value_or("");
        answer.elapsed = std::chrono::steady_clock::now() - sent;
        answer.err = process.wait(10s).err;
        return answer;
    }
};

TEST_F(HelperLaunchTest, AMissingAppDidNotStart) {
    const auto result = callTool(unusedLoopbackPort());
    EXPECT_EQ(result.line, toolError(BridgeMessages::didNotStart));
    EXPECT_EQ(result.err, "voxwell-mcp: launching Voxwell\nvoxwell-mcp: launch failed\n");
    // Less than the 5 second grace, so a failed launch is reported without waiting for a port.
    EXPECT_LT(result.elapsed, 5s);
}

TEST_F(HelperLaunchTest, AnAppThatRunsButNeverListensIsNotSharingAfterTheGrace) {
    // A copy of this test program stands in for the app. The pid file checked below is the proof
    // that it was really launched.
    fs::copy_file("/proc/self/exe", app);
    const auto result = callTool(unusedLoopbackPort());
    EXPECT_EQ(result.line, toolError(BridgeMessages::notSharing));
    EXPECT_EQ(result.err, "voxwell-mcp: launching Voxwell\n");
    EXPECT_TRUE(fs::exists(pidFile));
    EXPECT_GE(result.elapsed, 5s);
    EXPECT_LT(result.elapsed, 11s);
}

TEST_F(HelperLaunchTest, AnAppThatStartsLateTakesTheCall) {
    // This program starts and exits at once with success. The launch therefore counts as done,
    // while the service itself appears later through LatePort.
    fs::copy_file("/bin/true", app);
    FakeApp fake;
    fake.setRevealVerdict(FakeApp::Verdict::allowed);
    // Declared after the fake, so it is destroyed first and its connections end while their target
    // still exists.
    LatePort late(fake.port());
    // The helper signs for the port it connects to, which is the forwarding one. Checked against
    // the fake's own port, its requests would be refused with a 401.
    fake.setSignedPort(late.port());
    // Opening needs its own thread because callTool() blocks until the reply. It is joined before
    // the checks, while late still exists.
    std::thread opener([&] {
        std::this_thread::sleep_for(1500ms);
        late.open();
    });
    const auto result = callTool(late.port());
    opener.join();
    EXPECT_EQ(result.line,
              R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"from the app","type":"text"}]}})");
    EXPECT_GE(result.elapsed, 1500ms);
    EXPECT_LT(result.elapsed, 8s);
}

}  // namespace
}  // namespace voxwell::test
