// The per-request cost of the loopback protocol's signatures on both sides, and of the replay
// guard, which walks every held nonce on each admission.
#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/helper/ReplayGuard.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace voxwell::mcp;
using voxwell::platform::Instant;

// Sets up a complete pairing: two key pairs, the pairing ID made from their public halves, and the
// session key that signs and checks messages. Fields are initialised in declaration order and
// later ones use earlier ones, so they can't be reordered freely. Each signature benchmark builds
// its own before the timed loop and reuses it, with a 4 KiB body. The replay guard run needs no
// keys, only fresh nonces and a clock that moves forward.
struct Pairing {
    std::string helperKey = PairingCrypto::newPrivateKey();
    std::string appKey = PairingCrypto::newPrivateKey();
    std::string helperPublic = *PairingCrypto::derivedPublicKey(helperKey);
    std::string appPublic = *PairingCrypto::derivedPublicKey(appKey);
    std::string clientID = "AAECAwQFBgcICQoLDA0ODw";
    std::string pairing = PairingCrypto::pairingID(clientID, helperPublic, appPublic, "ICEiIyQlJicoKSorLC0uLw",
                                                   "EBESExQVFhcYGRobHB0eHw");
    // Computed from the helper's private key and the app's public key; the remaining arguments are
    // the same values stored above.
    ClientCredentials credentials{clientID, helperPublic, pairing,
                                  *PairingCrypto::sessionKey(helperKey, appPublic, clientID, helperPublic, appPublic,
                                                             pairing)};
};

const std::string body(4096, 'x');

void BM_SessionKey(benchmark::State& state) {
    const Pairing p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PairingCrypto::sessionKey(p.helperKey, p.appPublic, p.clientID, p.helperPublic, p.appPublic, p.pairing));
    }
}
BENCHMARK(BM_SessionKey);

void BM_SignRequest(benchmark::State& state) {
    const Pairing p;
    const std::string nonce = MessageAuth::makeNonce();
    for (auto _ : state) {
        // Nonce and time are fixed, so each iteration signs the same input and random generation
        // stays out of the figure.
        benchmark::DoNotOptimize(MessageAuth::sign(body, p.credentials, 41873, Instant{1766361600}, nonce));
    }
}
BENCHMARK(BM_SignRequest);

void BM_CheckRequest(benchmark::State& state) {
    const Pairing p;
    // Signed once with the same body, port, key and instant that check receives, so the inputs
    // match and no time has passed between the two.
    const std::string header =
        MessageAuth::sign(body, p.credentials, 41873, Instant{1766361600}, MessageAuth::makeNonce());
    for (auto _ : state) {
        benchmark::DoNotOptimize(MessageAuth::check(std::string_view(header), body, 41873, p.credentials.key,
                                                    Instant{1766361600}, std::nullopt));
    }
}
BENCHMARK(BM_CheckRequest);

void BM_VerifyResponse(benchmark::State& state) {
    const Pairing p;
    const std::string nonce = MessageAuth::makeNonce();
    // The status, body, nonce and key must be those given to verifyResponse below, or the two MACs
    // would differ.
    const std::string mac = MessageAuth::responseMAC(200, body, nonce, p.credentials.key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MessageAuth::verifyResponse(std::string_view(mac), 200, body, nonce, p.credentials.key));
    }
}
BENCHMARK(BM_VerifyResponse);

// A guard holding `range(0)` nonces, admitting a new one and letting an old one age out each time.
void BM_ReplayGuardAdmit(benchmark::State& state) {
    const auto held = state.range(0);
    // Time moves one second per nonce against a window of held seconds. For 100, the fill uses
    // seconds 0 to 99 and the first timed admission comes at second 100.
    ReplayGuard guard(static_cast<double>(held), held + 1);
    std::int64_t next = 0;
    for (; next < held; ++next) guard.admit("nonce-" + std::to_string(next), Instant{static_cast<double>(next)});
    for (auto _ : state) {
        // Continuing the count keeps each nonce new and time moving forward; building the string
        // is part of the measured cost.
        const std::string nonce = "nonce-" + std::to_string(next);
        benchmark::DoNotOptimize(guard.admit(nonce, Instant{static_cast<double>(next)}));
        ++next;
    }
}
BENCHMARK(BM_ReplayGuardAdmit)->Arg(100)->Arg(10'000);

}  // namespace

BENCHMARK_MAIN();
