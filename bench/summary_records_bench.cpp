// The summary records' text work: a labelled model answer of n key points turned into a draft,
// a title cleaned, and a record at every limit written and read back. Sizes grow tenfold; the
// time of the answer should too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VoxwellCore/summaries/StoredSummary.h"
#include "VoxwellCore/summaries/SummaryTextParser.h"
#include "VoxwellCore/summaries/TitleCleaner.h"

namespace {

using namespace voxwell;
using core::RecordingSummary;

std::string answer(std::int64_t points) {
    std::string text = "## Title\n**Quarterly budget review.**\n\n**Overview:** We met to go over the costs of "
                       "the new office and agreed on a plan for the months ahead.\n\n### Key Points\n";
    for (std::int64_t i = 0; i < points; ++i) {
        text += std::to_string(i % 100 + 1) + ". Costs of the caf\u00E9 rise by " + std::to_string(i) + " %\n";
        text += "   - Rent rises in Z\u00FCrich\n   - Power\n     stays flat\n";
    }
    text += "\n**Decisions:**\n- Keep the office\n- None\n\n**Action Items:**\n- Marketing:\n  - \u00E1na: call the "
            "landlord\n  - TBD: book a room\n- Ben: send the figures\n";
    return text;
}

void BM_ParseAnswer(benchmark::State& state) {
    const std::string text = answer(state.range(0));
    const std::vector<std::string> speakers = {"Ana", "Ben"};
    for (auto _ : state) benchmark::DoNotOptimize(core::SummaryTextParser::parseAnswer(text, speakers));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAnswer)->RangeMultiplier(10)->Range(1, 1000)->Complexity(benchmark::oN);

void BM_CleanTitle(benchmark::State& state) {
    const std::string text = "**Title:**\n\u201C**Hiring plan for Q3 and the new caf\u00E9**.\u201D";
    for (auto _ : state) benchmark::DoNotOptimize(core::TitleCleaner::cleanTitle(text));
}
BENCHMARK(BM_CleanTitle);

// Quotes and markup nested n deep are taken off pass by pass; the whole must stay linear.
void BM_CleanTitleNested(benchmark::State& state) {
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "\"_";
    text += "Plan";
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "_\"";
    for (auto _ : state) benchmark::DoNotOptimize(core::TitleCleaner::cleanTitle(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CleanTitleNested)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

// A model answer can end an entry in a long run of colons and spaces; taking them off must stay
// linear in its length.
void BM_CleanEntryWithTrailingColons(benchmark::State& state) {
    std::string text = "Budget";
    for (std::int64_t i = 0; i < state.range(0); ++i) text += " :";
    for (auto _ : state) benchmark::DoNotOptimize(core::SummaryTextParser::cleanEntry(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CleanEntryWithTrailingColons)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

RecordingSummary fullRecord() {
    const auto text = [](std::size_t characters) {
        std::string value;
        for (std::size_t i = 0; i < characters; ++i) value += i % 7 == 6 ? " " : "\u00E9";
        return value;
    };
    RecordingSummary record = RecordingSummary::ready(
        text(80), text(1500), {}, std::vector<std::vector<std::string>>{}, {}, {}, std::nullopt, std::nullopt,
        RecordingSummary::Method::structured,
        RecordingSummary::Provenance::make(platform::Uuid{}, "c", "p", "m", "h1:0", 1, 1, std::nullopt,
                                           platform::Instant{1.0}, RecordingSummary::How::asked));
    for (int i = 0; i < 25; ++i) {
        record.keyPoints.push_back(text(320));
        record.keyPointDetails->push_back(std::vector<std::string>(14, text(320)));
        record.decisions.push_back(text(320));
        record.actionItems.push_back({text(320), text(70)});
    }
    return record;
}

void BM_EncodeRecordAtTheLimits(benchmark::State& state) {
    const RecordingSummary record = fullRecord();
    for (auto _ : state) benchmark::DoNotOptimize(record.encoded());
}
BENCHMARK(BM_EncodeRecordAtTheLimits);

void BM_ReadStoredRecord(benchmark::State& state) {
    const std::string bytes = fullRecord().encoded();
    for (auto _ : state) benchmark::DoNotOptimize(core::StoredSummary::read(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadStoredRecord);

}  // namespace

BENCHMARK_MAIN();
