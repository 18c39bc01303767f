// Reading a whole transcript by its cursors: every page of a 3-hour recording (30,000 turns,
// 300,000 words). Each page must cost time in proportion to what it shows, so the whole read stays
// linear in the transcript; the smaller sizes show the slope. Reports the time per page too.
#include "VoxwellMCP/protocol/TranscriptPager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace voxwell;

// The length stays at three hours whatever the number of turns, so fewer turns are longer ones:
// 30,000 turns last 0.36 s each, 3,750 last 2.88 s. Every turn has ten words, so the text grows in
// step with the turn count.
mcp::MCPTranscript threeHourTranscript(std::int64_t turns) {
    const double length = 3 * 3600.0;
    const double turnLength = length / static_cast<double>(turns);
    const std::vector<std::string> vocabulary{"well", "the", "beta", "ships", "on", "Friday,", "na\u0308ive",
                                              "caf\u00E9", "\u4F1A\u8B70", "\U0001F44D", "okay.", "really?"};
    mcp::MCPTranscript transcript;
    mcp::MCPRecordingSummary& summary = transcript.summary;
    summary.id = *platform::Uuid::parse("11111111-2222-4333-8444-555555555555");
    summary.title = "All-hands";
    summary.duration = length;
    for (int s = 1; s <= 6; ++s) {
        summary.speakers.push_back({"S" + std::to_string(s), s, "Person " + std::to_string(s),
                                    s % 2 == 0 ? mcp::MCPNameStatus::named : mcp::MCPNameStatus::autoLabelled,
                                    std::nullopt, s == 1, std::nullopt});
    }
    mcp::MCPGeneratedSummary generated;
    generated.overview = "A long meeting about the beta.";
    generated.keyPoints = {"The beta ships on Friday", "Support is ready"};
    summary.generated = generated;

    for (std::int64_t t = 0; t < turns; ++t) {
        core::Turn turn;
        turn.id = core::Turn::stableID(t);
        turn.speakerKey = "S" + std::to_string(1 + t % 6);
        const double start = static_cast<double>(t) * turnLength;
        turn.range = core::TimeRange(start, start + turnLength * 0.9);
        for (int w = 0; w < 10; ++w) {
            // Words start every 9 % of the turn and last 8 %, so they don't overlap. The last ends
            // at 0.81 + 0.08 = 0.89 of the turn, inside the turn's range of 0.9.
            const double wordStart = start + turnLength * 0.09 * w;
            // Each turn starts three words further on in the twelve-word list, so the text repeats
            // every four turns. The list mixes accents, a combining mark, Chinese characters and
            // an emoji, so multi-byte text is part of the measured work.
            turn.words.push_back({vocabulary[static_cast<std::size_t>(t * 3 + w) % vocabulary.size()],
                                  core::TimeRange(wordStart, wordStart + turnLength * 0.08), false});
        }
        transcript.document.turns.push_back(std::move(turn));
    }
    return transcript;
}

// Every page of the transcript, first to last, by cursor. Returns the number of pages.
std::int64_t readAll(const mcp::MCPTranscript& transcript) {
    // Empty for the first call, which asks for the start of the transcript.
    std::optional<mcp::TranscriptCursor> cursor;
    std::int64_t pages = 0;
    for (;;) {
        const std::string page = mcp::TranscriptPager::page(transcript, {transcript.summary.id, {}, {}, cursor}, "UTC");
        ++pages;
        // The cursor is read from the page text itself, as a client would do. A page without this
        // label is the last one and ends the loop.
        const std::size_t at = page.rfind("next_cursor: ");
        if (at == std::string::npos) return pages;
        // The label is 13 characters long, and the cursor runs from there to the next space, or to
        // the end of the page if there is none.
        const std::size_t from = at + 13;
        cursor = mcp::TranscriptCursor::parse(std::string_view(page).substr(from, page.find(' ', from) - from));
    }
}

void BM_ReadWholeTranscriptByCursor(benchmark::State& state) {
    const mcp::MCPTranscript transcript = threeHourTranscript(state.range(0));
    std::int64_t pages = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pages = readAll(transcript));
    state.counters["pages"] = static_cast<double>(pages);
    // The flags multiply the pages by the iterations, divide by the time and invert the result:
    // 100 pages in each of 2 iterations over 1 s gives 0.005 s per page.
    state.counters["time_per_page"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}
// Each size doubles the last, so a linear read doubles in time too. No order is given, so the
// library picks the curve that fits best.
BENCHMARK(BM_ReadWholeTranscriptByCursor)->Arg(3750)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

// One page from the middle of the full transcript.
void BM_OneMiddlePage(benchmark::State& state) {
    const mcp::MCPTranscript transcript = threeHourTranscript(30000);
    // The cursor points halfway into the 30,000 turns and stays fixed, so each iteration builds
    // the same page. Any cost of reaching a late position would show here.
    const mcp::TranscriptArguments arguments{transcript.summary.id, {}, {}, mcp::TranscriptCursor{15000, 0, 30000, {}}};
    for (auto _ : state) benchmark::DoNotOptimize(mcp::TranscriptPager::page(transcript, arguments, "UTC"));
}
BENCHMARK(BM_OneMiddlePage)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
