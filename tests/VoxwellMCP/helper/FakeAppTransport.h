// Test doubles for the bridge's seams: a transport that answers from a per-port script and
// records every call, and a launcher whose answers the test sets. Thread-safe.
#pragma once

#include "VoxwellMCP/helper/AppLaunching.h"
#include "VoxwellMCP/helper/AppTransport.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace voxwell::mcp::test {

// Answers each call with the next reply queued for its port and logs the call, so a test queues
// replies, runs the bridge and then reads the log. Commits and reveals on a port share one queue,
// apart from the queue for send. One mutex is held for the whole of each call, so concurrent calls
// are answered one after another. The launcher double gives the answers set in its fields and
// counts the checks and launches it receives.
class FakeAppTransport final : public AppTransport {
public:
    struct Call {
        std::string body;
        std::string protocolVersion;
        std::uint16_t port;
        // Taken from the steady clock, so the gap between two calls is right even if the system
        // time changes.
        std::chrono::steady_clock::time_point at;
        // The state at the moment of the call; a stop requested later does not show here.
        bool stopRequested;
    };

    /// The next answers of `send` on the port, in order; a port without script refuses.
    void script(std::uint16_t port, std::vector<AppReply> replies) {
        std::lock_guard lock(mutex_);
        // Replies are added behind those still waiting, so a second call extends the script.
        for (auto& reply : replies) sendScript_[port].push_back(std::move(reply));
    }
    void scriptPair(std::uint16_t port, std::vector<PairReply> replies) {
        std::lock_guard lock(mutex_);
        // For a full pairing, queue the commit's reply first and the reveal's second.
        for (auto& reply : replies) pairScript_[port].push_back(std::move(reply));
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Covers send only, in call order and with repeats kept, so a retry on the same port shows up
    // twice.
    std::vector<std::uint16_t> calledPorts() const {
        std::lock_guard lock(mutex_);
        std::vector<std::uint16_t> ports;
        for (const auto& call : calls_) ports.push_back(call.port);
        return ports;
    }
    std::vector<PairingRequest> commits() const {
        std::lock_guard lock(mutex_);
        return commits_;
    }
    std::vector<PairingReveal> reveals() const {
        std::lock_guard lock(mutex_);
        return reveals_;
    }

    AppReply send(std::string_view body, std::string_view protocolVersion, std::uint16_t port,
                  const ClientCredentials&, std::stop_token stop) const override {
        std::lock_guard lock(mutex_);
        // Logged before the script is looked at, so refused calls appear too.
        calls_.push_back(Call{std::string(body), std::string(protocolVersion), port,
                              std::chrono::steady_clock::now(), stop.stop_requested()});
        auto& queue = sendScript_[port];
        if (queue.empty()) return AppReply::refused();
        AppReply reply = queue.front();
        queue.pop_front();
        return reply;
    }
    PairReply pairCommit(const PairingRequest& request, std::uint16_t port,
                         std::stop_token) const override {
        std::lock_guard lock(mutex_);
        commits_.push_back(request);
        return nextPair(port);
    }
    PairReply pairReveal(const PairingReveal& reveal, std::uint16_t port,
                         std::stop_token) const override {
        std::lock_guard lock(mutex_);
        reveals_.push_back(reveal);
        return nextPair(port);
    }

private:
    // The caller must hold mutex_; locking it again here would deadlock, as std::mutex is not
    // recursive.
    PairReply nextPair(std::uint16_t port) const {
        auto& queue = pairScript_[port];
        if (queue.empty()) return PairReply::refused();
        PairReply reply = queue.front();
        queue.pop_front();
        return reply;
    }

    mutable std::mutex mutex_;
    mutable std::map<std::uint16_t, std::deque<AppReply>> sendScript_;
    mutable std::map<std::uint16_t, std::deque<PairReply>> pairScript_;
    mutable std::vector<Call> calls_;
    mutable std::vector<PairingRequest> commits_;
    mutable std::vector<PairingReveal> reveals_;
};

class FakeLauncher final : public AppLaunching {
public:
    // Plain fields that canLaunch reads without the lock, so set them before the bridge runs.
    bool canLaunchValue = false;
    bool running = false;
    bool launchSucceeds = false;

    bool canLaunch() const override { return canLaunchValue; }
    bool isRunning() const override {
        std::lock_guard lock(mutex_);
        ++isRunningCalls;
        return running;
    }
    bool launch() const override {
        std::lock_guard lock(mutex_);
        ++launchCalls;
        return launchSucceeds;
    }

    // Read the counters once the bridge has stopped calling, because a direct read does not take
    // the mutex.
    mutable int isRunningCalls = 0;
    mutable int launchCalls = 0;

private:
    mutable std::mutex mutex_;
};

}  // namespace voxwell::mcp::test
