// A bridge over doubles for the in-process tests of pairing, tickets, forwarding and launching: a
// transport whose answers come from handlers the test sets (so they can depend on what the bridge
// sent), a launcher the test steers while the bridge runs, and a fresh state folder.
#pragma once

#include "VoxwellMCP/helper/AppLaunching.h"
#include "VoxwellMCP/helper/AppTransport.h"
#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellMCP/helper/StdioBridge.h"
#include "VoxwellJSON/JSONValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace voxwell::mcp::test {

// Every call on the transport double is first recorded under a mutex and then passed to the
// matching handler, so a test can shape the answer and later check what was sent. The fixture
// builds both doubles, hands their ownership to the bridge and keeps raw pointers to them, so a
// test sets its handlers after makeBridge and before it puts the bridge to work. SetUp makes the
// folder under which the identity store lives. The fake app's keys serve both handlers that answer
// pairing calls and storePaired, which writes an existing pairing to disk.
class HandlerTransport final : public AppTransport {
public:
    // The body is copied because send gets only a view, which need not outlive the call. The stop
    // token lets a handler see whether the bridge has cancelled.
    struct Sent {
        std::string body;
        std::uint16_t port;
        ClientCredentials credentials;
        std::stop_token stop;
    };
    struct Commit {
        PairingRequest request;
        std::uint16_t port;
    };
    struct Reveal {
        PairingReveal reveal;
        std::uint16_t port;
    };

    // Unset handlers refuse the connection.
    std::function<AppReply(const Sent&)> onSend;
    // Handlers are read without the mutex, so assign them before another thread can call the
    // transport.
    std::function<PairReply(const Commit&)> onCommit;
    std::function<PairReply(const Reveal&)> onReveal;

    AppReply send(std::string_view body, std::string_view, std::uint16_t port, const ClientCredentials& credentials,
                  std::stop_token stop) const override {
        Sent sent{std::string(body), port, credentials, stop};
        // Recorded before the handler runs, so the first call's handler already sees
        // sends().size() == 1.
        record(sends_, sent);
        // The mutex is free again here, so a handler may block or read the recorded lists without
        // a deadlock.
        return onSend ? onSend(sent) : AppReply::refused();
    }
    PairReply pairCommit(const PairingRequest& request, std::uint16_t port, std::stop_token) const override {
        Commit commit{request, port};
        record(commits_, commit);
        return onCommit ? onCommit(commit) : PairReply::refused();
    }
    PairReply pairReveal(const PairingReveal& reveal, std::uint16_t port, std::stop_token) const override {
        Reveal sent{reveal, port};
        record(reveals_, sent);
        return onReveal ? onReveal(sent) : PairReply::refused();
    }

    // These return copies taken under the mutex, so a test can look at them while the bridge is
    // still sending.
    std::vector<Sent> sends() const { return copy(sends_); }
    std::vector<Commit> commits() const { return copy(commits_); }
    std::vector<Reveal> reveals() const { return copy(reveals_); }

private:
    template <typename T>
    void record(std::vector<T>& list, const T& value) const {
        std::lock_guard lock(mutex_);
        list.push_back(value);
    }
    template <typename T>
    std::vector<T> copy(const std::vector<T>& list) const {
        std::lock_guard lock(mutex_);
        return list;
    }

    mutable std::mutex mutex_;
    mutable std::vector<Sent> sends_;
    mutable std::vector<Commit> commits_;
    mutable std::vector<Reveal> reveals_;
};

// The switches are atomic so that a test can flip them while another thread polls. A launch does
// not set `running`; a test that wants the app to appear must do so itself.
class SteeredLauncher final : public AppLaunching {
public:
    std::atomic<bool> canLaunchValue = true;
    std::atomic<bool> running = false;
    std::atomic<bool> launchSucceeds = true;
    mutable std::atomic<int> launches = 0;
    mutable std::atomic<int> runningChecks = 0;

    bool canLaunch() const override { return canLaunchValue; }
    bool isRunning() const override {
        ++runningChecks;
        return running;
    }
    bool launch() const override {
        ++launches;
        return launchSucceeds;
    }
};

/// The app's side of a pairing, to answer commits and prove tickets as the app would.
struct FakeAppKeys {
    // Members are initialized in declaration order, so the private key must stay above the public
    // key derived from it.
    std::string privateKey = PairingCrypto::newPrivateKey();
    std::string publicKey = *PairingCrypto::derivedPublicKey(privateKey);
    std::string nonce = randomToken(16);

    PairReply reveal() const { return PairReply::reveal(publicKey, nonce); }
    /// The pairing id the app computes for a commit and the reveal that followed it.
    std::string pairing(const PairingReveal& reveal) const {
        return PairingCrypto::pairingID(reveal.clientID, reveal.publicKey, publicKey, nonce, reveal.clientNonce);
    }
};

class BridgeFixture : public ::testing::Test {
protected:
    static constexpr std::uint16_t first = 41873, second = 44729, third = 47461;
    // The id 7 here matches the one in appAnswer and the default id of toolError.
    const std::string line = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"list_recordings"}})";
    const std::string appAnswer = R"({"id":7,"jsonrpc":"2.0","result":{"content":[]}})";

    std::filesystem::path folder;
    // Both stay null until makeBridge, and they must not be used after the bridge that owns the
    // doubles is gone.
    HandlerTransport* transport = nullptr;
    SteeredLauncher* launcher = nullptr;
    FakeAppKeys app;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // then holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "bridge-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code error;
        // A test may have taken rights away from the folder; without them remove_all could not
        // empty it. The error code keeps a failed cleanup from throwing.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(folder, error);
    }

    // The "state" folder is not made by SetUp, so a test starts without one.
    HelperIdentityStore store() const { return HelperIdentityStore(folder / "state"); }

    static StdioBridge::Durations quick() {
        using namespace std::chrono_literals;
        StdioBridge::Durations durations;
        // With a poll of 20 ms, this wait spans 20 poll intervals and the grace below spans 5.
        durations.launchWait = 400ms;
        durations.switchOffGrace = 100ms;
        durations.poll = 20ms;
        durations.lostRetryDelay = 1ms;
        durations.lostRetryJitter = 0ms;
        return durations;
    }

    std::unique_ptr<StdioBridge> makeBridge(std::optional<std::string> ticket = std::nullopt,
                                            std::vector<std::uint16_t> ports = {},
                                            StdioBridge::Durations durations = quick(),
                                            std::optional<std::string> client = "Claude Code") {
        auto fakeTransport = std::make_unique<HandlerTransport>();
        auto fakeLauncher = std::make_unique<SteeredLauncher>();
        // The pointers must be taken before the moves below, which leave both unique_ptrs null.
        transport = fakeTransport.get();
        launcher = fakeLauncher.get();
        return std::make_unique<StdioBridge>(std::move(fakeTransport), std::move(fakeLauncher), store(),
                                             std::move(ports), "1.0", durations, std::move(client), std::move(ticket));
    }

    /// Stores an identity for "Claude Code" paired with the fake app.
    HelperIdentity storePaired(bool verified) const {
        // The name must equal makeBridge's default client for the bridge to find this pairing.
        const HelperIdentity identity = store().loadOrCreate("Claude Code");
        const HelperIdentity paired = store().savePaired(identity, app.publicKey, app.nonce, randomToken(16));
        return verified ? store().markVerified(paired) : paired;
    }

    // Builds the exact expected bytes, with sorted keys and no spaces. The text is escaped through
    // JSONValue, but the id goes in as it stands, so a string id must bring its own quotes.
    static std::string toolError(std::string_view text, std::string_view id = "7") {
        return R"({"id":)" + std::string(id) + R"(,"jsonrpc":"2.0","result":{"content":[{"text":)" +
               JSONValue(text).encoded() + R"(,"type":"text"}],"isError":true}})";
    }
};

}  // namespace voxwell::mcp::test
