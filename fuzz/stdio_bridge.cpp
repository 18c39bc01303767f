// Fuzzes the bridge's handling of one input line, with a fake app that answers tool calls in
// every way the transport can: nothing may crash, and whatever reaches standard output is one line
// holding one JSON-RPC 2.0 reply.
#include "VoxwellMCP/helper/AppLaunching.h"
#include "VoxwellMCP/helper/AppTransport.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/RandomToken.h"
#include "VoxwellMCP/helper/StdioBridge.h"
#include "VoxwellJSON/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace voxwell::mcp;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Answers by the body's hash, so that the fuzzer reaches every kind of app reply. The app's own
// replies are JSON-RPC replies for the request's id, some spread over several lines, and one that
// is not JSON at all.
class FakeTransport final : public AppTransport {
public:
    AppReply send(std::string_view body, std::string_view, std::uint16_t, const ClientCredentials&,
                  std::stop_token) const override {
        const JSONValue request = JSONValue::parse(body);  // the bridge forwards only what it read
        const std::string id = request.member("id")->encoded();
        switch (std::hash<std::string_view>{}(body) % 8) {
        case 0: return AppReply::message("{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":{}}");
        case 1: return AppReply::message("{\n\"id\" :\n" + id + ",\"jsonrpc\":\"2.0\",\r\n\"result\":{\"a\":\"/\"}}");
        case 2: return AppReply::pairing(PairingState::pending);
        case 3: return AppReply::pairing(PairingState::denied);
        case 4: return AppReply::accepted();
        case 5: return AppReply::httpError(500);
        case 6: return AppReply::notServing();
        default: return AppReply::message("not\njson " + std::string(body));
        }
    }
    PairReply pairCommit(const PairingRequest&, std::uint16_t, std::stop_token) const override {
        return PairReply::refused();
    }
    PairReply pairReveal(const PairingReveal&, std::uint16_t, std::stop_token) const override {
        return PairReply::refused();
    }
};

class NoApp final : public AppLaunching {
public:
    bool canLaunch() const override { return false; }
    bool isRunning() const override { return false; }
    bool launch() const override { return false; }
};

StdioBridge& bridge() {
    static StdioBridge* const instance = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "fuzz-bridge-XXXXXX").string();
        check(::mkdtemp(folder.data()) != nullptr);
        const HelperIdentityStore store(std::filesystem::path(folder) / "state");
        // A pairing for the fixed client name, so that tool calls are sent rather than paired.
        const std::string appKey = *PairingCrypto::derivedPublicKey(PairingCrypto::newPrivateKey());
        store.savePaired(store.loadOrCreate("Claude"), appKey, randomToken(16), randomToken(16));
        return new StdioBridge(std::make_unique<FakeTransport>(), std::make_unique<NoApp>(), store, {1}, "1.0",
                               StdioBridge::Durations{}, "Claude", std::nullopt);
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto reply = bridge().handle(line);
    if (!reply) return 0;
    check(reply->find('\n') == std::string::npos);
    const JSONValue value = JSONValue::parse(*reply);
    const auto* object = value.objectValue();
    check(object != nullptr);
    check(object->find("jsonrpc") && object->find("jsonrpc")->stringValue() == "2.0");
    check(object->contains("result") != object->contains("error"));
    check(object->contains("id"));
    return 0;
}
