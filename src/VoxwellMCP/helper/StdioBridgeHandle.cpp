// Where each input line enters the bridge: local answers, the settings an initialize brings, the
// background ticket redemption, and tool calls sent on to the app.
#include "VoxwellMCP/helper/StdioBridge.h"

#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/protocol/ClientName.h"
#include "VoxwellMCP/protocol/MCPVersion.h"
#include "VoxwellMCP/protocol/RPCEncode.h"
#include "VoxwellMCP/protocol/RPCMessage.h"

#include <algorithm>

namespace voxwell::mcp {
namespace {

// An empty view counts as blank too, since std::all_of is true for an empty range.
bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// Returns the line to write back, or nullopt when nothing is owed: after a blank line, or when the
// local server merely accepts a message. Only tools/call and initialize take mutex_.
std::optional<std::string> StdioBridge::handle(std::string_view line, std::stop_token stop) {
    if (isBlank(line)) return std::nullopt;
    auto parsed = RPCMessage::parse(line);
    if (const auto* error = std::get_if<RPCError>(&parsed)) {
        // The parse gave no RPCMessage, so there is no request id to pass along.
        return RPCEncode::error(std::nullopt, *error);
    }
    const auto& message = std::get<RPCMessage>(parsed);
    if (const auto* request = message.request()) {
        if (request->method == "tools/call") {
            Lock lock(mutex_);
            return callTool(lock, line, request->id, stop);
        }
        if (request->method == "initialize") {
            Lock lock(mutex_);
            // This only records settings; the reply to initialize still comes from local_ below,
            // after this block has released the lock.
            noteInitialize(lock, request->params ? &*request->params : nullptr);
        }
    }
    // The local server keeps no state of its own, so it needs no lock.
    const MCPReply reply = local_.handle(line);
    if (reply.kind() == MCPReply::Kind::accepted) return std::nullopt;
    return reply.bytes();
}

// Needs mutex_ held, and accepts null params. The name must be settled before the background task
// is made, because the task loads the identity for clientName_.
void StdioBridge::noteInitialize(Lock& lock, const JSONValue* params) {
    const JSONValue* requested = params ? params->member("protocolVersion") : nullptr;
    const auto version = requested ? requested->stringValue() : std::nullopt;
    // A version that is missing or not in supported() becomes the latest one.
    protocolVersion_ = version && MCPVersion::supported().contains(*version) ? std::string(*version)
                                                                            : std::string(MCPVersion::latest);
    if (!nameIsFixed_) {
        clientName_ = ClientName::fromClientInfo(params ? params->member("clientInfo") : nullptr);
    }
    // settingUp_ stays set once the task exists, so a second initialize starts no second
    // redemption. forward() waits on the same task before it loads an identity.
    if (settingUp_ || !ticketIsGood(lock)) return;
    // Bound to the bridge, not to this request: the drain at end of input leaves it running.
    settingUp_ = std::make_shared<BackgroundTask<std::monostate>>(
        mutex_, changed_, [this](std::stop_token stop) {
            Lock taskLock(mutex_);
            try {
                const HelperIdentity identity = identities_.loadOrCreate(clientName_);
                // A client that already holds credentials leaves the ticket unspent.
                if (!HelperIdentityStore::credentials(identity)) {
                    (void)redeemTicket(taskLock, identity, stop);
                }
            } catch (const std::exception&) {
                // Without a stored identity there is nothing to redeem for.
            }
            return std::monostate{};
        });
}

// The unused Lock parameter makes callers show that they hold the mutex. ticketSpent_ covers this
// process, and the identity store covers other runs.
bool StdioBridge::ticketIsGood(const Lock&) const {
    return ticket_ && !ticketSpent_ && !identities_.isTicketSpent(*ticket_);
}

std::optional<std::string> StdioBridge::callTool(Lock& lock, std::string_view line, const RPCID& id,
                                                 std::stop_token stop) {
    Outcome outcome = forward(lock, line, id, stop);
    // Only notSharing leads to a launch; a tool error from forward() is already an answer and goes
    // straight back.
    if (outcome.kind() == Outcome::Kind::notSharing) outcome = launchAndWait(lock, line, id, stop);
    switch (outcome.kind()) {
    case Outcome::Kind::answer: return outcome.line();
    case Outcome::Kind::notSharing: return toolErrorLine(BridgeMessages::notSharing, id);
    case Outcome::Kind::notOpen: return toolErrorLine(BridgeMessages::notOpen, id);
    case Outcome::Kind::didNotStart: return toolErrorLine(BridgeMessages::didNotStart, id);
    }
    return toolErrorLine(BridgeMessages::notOpen, id);
}

// Takes mutex_ itself, unlike ticketIsGood(), which expects the caller's lock.
bool StdioBridge::ticketSpent() {
    Lock lock(mutex_);
    return ticketSpent_;
}

bool StdioBridge::launchUsed() {
    Lock lock(mutex_);
    return launchUsed_;
}

bool StdioBridge::isLaunching() {
    Lock lock(mutex_);
    // Set from the moment launchAndWait() stores its task until it has collected the result.
    return launching_ != nullptr;
}

}  // namespace voxwell::mcp
