// The cost of reading standard input byte by byte into lines (small MCP lines, and an over-long
// line the splitter must drop without holding), and of making a multi-line app reply one line.
#include "VoxwellMCP/helper/LineSplitter.h"
#include "VoxwellMCP/helper/OneLineReply.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace voxwell::mcp;

// Each benchmark prepares its input before the timed loop and then hands all of it over in one
// call. The two splitter runs make a fresh LineSplitter per iteration, so no state carries over,
// and count what reaches the callback. The last run passes one indented JSON text to oneLineReply.
constexpr std::size_t maxLine = 4'194'304;

void BM_SplitSmallLines(benchmark::State& state) {
    std::string input;
    const std::string line =
        R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":"list_recordings"}})";
    while (input.size() < (1 << 20)) input += line + "\r\n";
    for (auto _ : state) {
        LineSplitter splitter(maxLine);
        std::size_t lines = 0;
        splitter.push(input, [&](LineSplitter::Result) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input.size()));
}
BENCHMARK(BM_SplitSmallLines);

void BM_SplitOverlongLine(benchmark::State& state) {
    // 8,388,608 bytes before the only newline: the limit is reached halfway, and the rest must
    // still be scanned to find the line's end.
    const std::string input = std::string(2 * maxLine, 'x') + "\n";
    for (auto _ : state) {
        LineSplitter splitter(maxLine);
        std::size_t tooLong = 0;
        // index() is 0 for the result's first alternative and 1 for its second, so the sum counts
        // only the latter.
        splitter.push(input, [&](LineSplitter::Result r) { tooLong += r.index(); });
        benchmark::DoNotOptimize(tooLong);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input.size()));
}
BENCHMARK(BM_SplitOverlongLine)->Unit(benchmark::kMillisecond);

void BM_OneLineReplyOfPrettyJSON(benchmark::State& state) {
    std::string reply = "{\n  \"jsonrpc\": \"2.0\",\n  \"id\": 3,\n  \"result\": {\n    \"content\": [\n";
    // Each block adds 436 bytes, about 872 kB in all. Every one ends in a comma, so the "end"
    // block after the loop is needed to keep the array valid JSON.
    for (int i = 0; i < 2000; ++i) {
        reply += "      {\"type\": \"text\", \"text\": \"" + std::string(400, 'a') + "\"},\n";
    }
    reply += "      {\"type\": \"text\", \"text\": \"end\"}\n    ]\n  }\n}\n";
    for (auto _ : state) benchmark::DoNotOptimize(oneLineReply(reply));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(reply.size()));
}
BENCHMARK(BM_OneLineReplyOfPrettyJSON)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
