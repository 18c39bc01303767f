// The helper's one bridge between the Claude app on stdio and the desktop app on its loopback
// ports: the bridge's state, the replies it builds, and the signed send over the ports; request
// handling, pairing, tickets, forwarding and launching live in StdioBridge*.cpp. Any thread
// may call it; its operations run one at a time on one mutex, which each releases wherever it
// waits (a transport or launcher call, a sleep, another task) and takes again afterwards.
#pragma once

#include "VoxwellMCP/helper/AppLaunching.h"
#include "VoxwellMCP/helper/AppReply.h"
#include "VoxwellMCP/helper/AppTransport.h"
#include "VoxwellMCP/helper/BackgroundTask.h"
#include "VoxwellMCP/helper/ClientCredentials.h"
#include "VoxwellMCP/helper/HelperIdentity.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"
#include "VoxwellMCP/helper/SendResult.h"
#include "VoxwellMCP/helper/SetupOutcome.h"
#include "VoxwellMCP/protocol/MCPServer.h"
#include "VoxwellMCP/protocol/RPCID.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace voxwell::mcp {

/// The loopback ports at which the helper looks for the app's service, in this order.
namespace WellKnownPorts {
inline constexpr std::array<std::uint16_t, 3> all = {41873, 44729, 47461};
}

/// The reply line of a tool result marked as an error: one text item and "isError" true.
std::string toolErrorLine(std::string_view text, const RPCID& id);

/// The reply line for an app reply to the request `id`, or nothing to write (an accepted
/// notification). `identity` supplies the confirmation code of a pending pairing.
std::optional<std::string> replyForAppReply(const AppReply& reply, const RPCID& id,
                                            const HelperIdentity& identity);

class StdioBridge {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;
    using Lock = std::unique_lock<std::mutex>;

    /// What a bridge operation came to.
    class Outcome {
    public:
        enum class Kind {
            answer,       // the reply line to write, or none
            notSharing,   // no app answered on any port, or a launched app runs but does not serve
            notOpen,      // the app is not running and may not be launched now
            didNotStart,  // the app was launched but did not answer within the launch wait
        };

        static Outcome answer(std::optional<std::string> line) {
            Outcome outcome(Kind::answer);
            outcome.line_ = std::move(line);
            return outcome;
        }
        /// `answer` with the tool error line for the text.
        static Outcome toolError(std::string_view text, const RPCID& id) {
            return answer(toolErrorLine(text, id));
        }
        static Outcome notSharing() { return Outcome(Kind::notSharing); }
        static Outcome notOpen() { return Outcome(Kind::notOpen); }
        static Outcome didNotStart() { return Outcome(Kind::didNotStart); }

        Kind kind() const { return kind_; }
        /// The reply line of `answer`; none for every other case.
        const std::optional<std::string>& line() const { return line_; }

        friend bool operator==(const Outcome&, const Outcome&) = default;

    private:
        explicit Outcome(Kind kind) : kind_(kind) {}
        Kind kind_;
        std::optional<std::string> line_;
    };

    /// Every wait the bridge makes, so that tests can run in milliseconds.
    struct Durations {
        Duration launchWait = std::chrono::seconds(12);
        Duration switchOffGrace = std::chrono::seconds(5);
        Duration poll = std::chrono::milliseconds(250);
        Duration lostRetryDelay = std::chrono::milliseconds(150);
        /// The retry of a broken connection waits a further 0 to this many milliseconds.
        std::chrono::milliseconds lostRetryJitter{100};
    };

    /// An empty `ports` list stands for WellKnownPorts::all. `version` is the helper's version
    /// text for the local MCP server. `client` is the --client display name, which then stays
    /// fixed; else the name is "Claude" until an initialize names it.
    StdioBridge(std::unique_ptr<AppTransport> transport, std::unique_ptr<AppLaunching> launcher,
                HelperIdentityStore identities, std::vector<std::uint16_t> ports,
                std::string version, Durations durations, std::optional<std::string> client,
                std::optional<std::string> ticket);
    ~StdioBridge();
    StdioBridge(const StdioBridge&) = delete;
    StdioBridge& operator=(const StdioBridge&) = delete;

    /// The ports in the order to try now: the last port that answered first, then the others.
    std::vector<std::uint16_t> orderedPorts();
    /// Sends one request line, signed with the credentials, over the ports; never fails. A stop
    /// request shortens the waits and transfers but every port is still tried.
    SendResult sendToApp(std::string_view body, const ClientCredentials& credentials,
                         std::stop_token stop = {});

    const std::vector<std::uint16_t>& ports() const { return ports_; }
    std::optional<std::uint16_t> lastGoodPort();
    std::string protocolVersion();
    std::string clientName();

    /// The reply line for one input line, or none. Answers MCP locally and forwards tool calls to
    /// the app, launching it when nothing answers. A stop request (the drain at end of input) ends
    /// the waits of this line's work; a launch it waits for is stopped with it.
    std::optional<std::string> handle(std::string_view line, std::stop_token stop = {});
    /// The `pair` command: checks an existing pairing, else redeems the ticket. Answers the outcome
    /// and the client name for the line to print.
    std::pair<SetupOutcome, std::string> setUp();

    bool ticketSpent();
    bool launchUsed();
    /// Whether a launch of the app is under way.
    bool isLaunching();

private:
    /// What one ticket redemption came to; `identity` is the paired identity of `allowed`.
    struct Redeemed {
        enum class Kind { allowed, expired, denied, busy, allRefused, notSharing, stateUnavailable, failed };
        Kind kind;
        std::optional<HelperIdentity> identity;
    };

    std::optional<std::string> callTool(Lock& lock, std::string_view line, const RPCID& id,
                                        std::stop_token stop);
    Outcome forward(Lock& lock, std::string_view line, const RPCID& id, std::stop_token stop);
    Outcome recheckIdentity(Lock& lock, std::string_view line, const RPCID& id,
                            const HelperIdentity& identity, std::stop_token stop);
    Outcome pairAndSend(Lock& lock, std::string_view line, const RPCID& id,
                        const HelperIdentity& identity, bool reasking, std::stop_token stop);
    Redeemed redeemTicket(Lock& lock, const HelperIdentity& identity, std::stop_token stop);
    Outcome askPermission(Lock& lock, std::string_view line, const RPCID& id,
                          const HelperIdentity& identity, bool reasking, std::stop_token stop);
    Outcome revealAndSend(Lock& lock, std::string_view line, const RPCID& id,
                          const HelperIdentity& identity, std::uint16_t port, bool reasking,
                          std::stop_token stop);
    Outcome launchAndWait(Lock& lock, std::string_view line, const RPCID& id, std::stop_token stop);
    Outcome launchAndPoll(Lock& lock, std::string_view line, const RPCID& id, std::stop_token stop);
    /// Waits for the shared launch, stopping it when `stop` is requested meanwhile.
    Outcome joinLaunch(Lock& lock, const std::shared_ptr<BackgroundTask<Outcome>>& task,
                       std::string_view line, const RPCID& id, std::stop_token stop);
    /// An initialize's setting of the protocol version and client name, and the ticket task.
    void noteInitialize(Lock& lock, const JSONValue* params);
    /// A ticket is given, not spent in this process and not marked spent on disk.
    bool ticketIsGood(const Lock& lock) const;

    // Operations take the lock as a parameter to show that the caller holds it; each one that
    // waits releases it for the wait and holds it again when it returns.
    std::vector<std::uint16_t> orderedPorts(const Lock& lock) const;
    SendResult sendToApp(Lock& lock, std::string_view body, const ClientCredentials& credentials,
                         std::stop_token stop);

    /// Runs `call` with the lock released, and holds it again afterwards (also on a throw).
    template <typename Call>
    static auto unlocked(Lock& lock, Call&& call) {
        struct Relock {
            Lock& lock;
            ~Relock() { lock.lock(); }
        };
        lock.unlock();
        Relock relock{lock};
        return call();
    }
    /// Sleeps with the lock released until `deadline`, or less when `stop` is requested.
    void sleepUntil(Lock& lock, Clock::time_point deadline, std::stop_token stop);

    // Fixed at construction.
    const std::unique_ptr<AppTransport> transport_;
    const std::unique_ptr<AppLaunching> launcher_;
    const HelperIdentityStore identities_;
    const std::vector<std::uint16_t> ports_;
    const MCPServer local_;
    const Durations durations_;
    const bool nameIsFixed_;
    const std::optional<std::string> ticket_;

    std::mutex mutex_;
    // Woken whenever a background task ends; every wait of the bridge waits on it.
    std::condition_variable_any changed_;

    // Guarded by mutex_.
    std::string protocolVersion_;
    std::string clientName_;
    bool ticketSpent_ = false;
    std::optional<std::uint16_t> lastGoodPort_;
    bool launchUsed_ = false;

    // Background tasks, last: they are stopped and joined before the state they use goes away.
    // The ticket redemption, started at most once per process, and the shared launch.
    std::shared_ptr<BackgroundTask<std::monostate>> settingUp_;
    std::shared_ptr<BackgroundTask<Outcome>> launching_;
};

}  // namespace voxwell::mcp
