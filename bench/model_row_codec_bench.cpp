// Trimming shared choices of 1,000 droppable marks with 1,000-byte keys (still over 64 KiB at 128
// marks, so about 67 more drops after the count fits), and reading and writing one shared-choices
// value of about 64 KiB.
#include <benchmark/benchmark.h>

#include <string>

#include "VoxwellCore/contracts/ModelRowCodec.h"

namespace {

using voxwell::core::SharedChoices;
namespace codec = voxwell::core::ModelRowCodec;

const voxwell::platform::Uuid device = *voxwell::platform::Uuid::parse("0A000000-0000-4000-8000-000000000000");

SharedChoices choicesOf(std::size_t marks, std::size_t keyBytes) {
    SharedChoices choices;
    choices.list = SharedChoices::ListPart{1, device, {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F|apple"}, 30};
    choices.prompt = SharedChoices::PromptPart{1, device, std::string("Keep it short and plain.")};
    for (std::size_t i = 0; i < marks; ++i) {
        std::string key = "local|ollama|model-" + std::to_string(i) + ":";
        key.resize(keyBytes, 'q');
        // Revisions out of key order, so the drop order is not the map's order.
        choices.marks.emplace(std::move(key), SharedChoices::Mark{std::int64_t((i * 7919) % marks), device, i % 3 == 0});
    }
    return choices;
}

void BM_FitChoices(benchmark::State& state) {
    const SharedChoices choices = choicesOf(1000, 1000);
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto fitted = codec::fitChoices(choices, [](std::string_view) { return true; });
        kept = fitted ? fitted->marks.size() : 0;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_FitChoices)->Unit(benchmark::kMillisecond);

// 120 marks of 450-byte keys: just under 64 KiB encoded.
SharedChoices fullChoices() { return choicesOf(120, 450); }

void BM_EncodeChoices(benchmark::State& state) {
    const SharedChoices choices = fullChoices();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto encoded = codec::encodeChoices(choices);
        bytes = encoded ? encoded->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_EncodeChoices)->Unit(benchmark::kMicrosecond);

void BM_DecodeChoices(benchmark::State& state) {
    const auto encoded = codec::encodeChoices(fullChoices());
    if (!encoded) {
        state.SkipWithError("the choices do not fit");
        return;
    }
    for (auto _ : state) {
        auto decoded = codec::decodeChoices(*encoded);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = double(encoded->size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(encoded->size()));
}
BENCHMARK(BM_DecodeChoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
