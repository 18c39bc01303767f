// One summary run over a 3-hour transcript (30,000 turns, 300,000 words) with an instant fake
// model, so that the time is the library's own: chunking, prompts, seeds, the call policy,
// combining, parsing and cleaning. Reported with the number of model calls and token counts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/ChunkedSummariser.h"
#include "VoxwellCore/summaries/SummaryPrompts.h"

namespace {

using namespace voxwell::core;

/// Answers at once; counts a quarter of the bytes.
class InstantModel : public TextGenerating {
public:
    // Both counters are zeroed at the start of every timed pass, so after the loop they hold the
    // last pass alone.
    std::int64_t generations = 0;
    std::int64_t counts = 0;

    LanguageModelInfo modelInfo() const override { return {LanguageProviderKind::fake, "instant", 4096, false, false}; }
    // Integer division rounds down: a 10-byte text counts as 2 and one under four bytes as 0.
    std::int64_t instructionTokenCount(std::string_view text, std::stop_token) override {
        ++counts;
        return static_cast<std::int64_t>(text.size() / 4);
    }
    std::int64_t promptTokenCount(std::string_view text, std::stop_token) override {
        ++counts;
        return static_cast<std::int64_t>(text.size() / 4);
    }
    // The reply depends only on the purpose; the prompt, the guard and the stop token are ignored,
    // so neither prompt length nor cancellation changes what comes back.
    GenerationResult generate(const GenerationRequest& request, const RepetitionGuard&, std::stop_token) override {
        ++generations;
        switch (request.purpose) {
            case GenerationPurpose::notes: return {"- Ann and Bob go over the budget numbers again", std::nullopt};
            case GenerationPurpose::combine: return {"- The budget numbers were reviewed in every part", std::nullopt};
            case GenerationPurpose::labelledText:
                return {"OVERVIEW: A long budget review.\nPOINTS:\n- Budget\n  - Numbers checked\nDECISIONS:\n- Keep "
                        "the budget\nACTIONS:\n- Bob: send the numbers",
                        std::nullopt};
            default: return {"Budget review", std::nullopt};
        }
    }
    // Returns an empty draft without touching `generations`, so a call here would not show in the
    // "model calls" counter.
    SummaryDraftValue generateDraft(const GenerationRequest&, std::stop_token) override { return {}; }
};

SummaryInput transcript() {
    static const char* words[] = {"so", "we", "should", "look", "at", "the", "budget", "numbers", "again", "today."};
    static const char* speakers[] = {"Ann", "Bob", "Chlo\u00E9"};
    std::vector<SummaryInput::Line> lines;
    for (int i = 0; i < 30000; ++i) {
        std::string text;
        for (int w = 0; w < 10; ++w) {
            if (w > 0) text += ' ';
            // Each turn starts one word further on: turn 3 runs from "look" round to "should". The
            // texts repeat every 10 turns, and speaker and text together every 30.
            text += words[(i + w) % 10];
        }
        lines.push_back({speakers[i % 3], text});
    }
    return SummaryInput{std::move(lines), "en"};
}

void BM_SummariseThreeHours(benchmark::State& state) {
    const SummaryInput input = transcript();
    // The input and its seed are made once, before the loop, so building them is not timed and
    // every pass does the same work.
    const std::uint64_t seed = SummaryPrompts::seed(input.fingerprint());
    // Shared with the summariser, so the benchmark keeps its own handle for resetting and reading
    // the counts.
    auto model = std::make_shared<InstantModel>();
    const ChunkedSummariser summariser(model, {}, {});
    for (auto _ : state) {
        model->generations = 0;
        model->counts = 0;
        const SummaryOutcome outcome = summariser.summarise(input, seed, {});
        benchmark::DoNotOptimize(&outcome);
    }
    // Plain counters are reported as they stand, not divided by the number of iterations, which
    // suits totals that already cover one pass.
    state.counters["model calls"] = static_cast<double>(model->generations);
    state.counters["token counts"] = static_cast<double>(model->counts);
}

BENCHMARK(BM_SummariseThreeHours)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
