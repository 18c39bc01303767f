// Reading and writing one 4 MiB JSON-RPC line with JSONValue, beside nlohmann-json's own DOM parse
// and dump() of the same bytes for scale.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "VoxwellJSON/JSONValue.h"

using voxwell::mcp::JSONValue;

namespace {

// Two static inputs are built once through JSONValue, and each benchmark picks one by its
// argument: 0 for a single long string, 1 for many small records. The parse runs read those
// encoded bytes, while the write runs parse them before the timed loop and time only the encoding.
// A closing call to label names the run and works out throughput from the input's size.
constexpr std::size_t targetSize = 4u << 20;

// A tools/call reply whose one text block holds a long transcript page.
std::string textReply() {
    const std::string line =
        "[00:12:03] Speaker 2 — “Let’s move the launch to Thursday,” she said. The \"beta\" build is at "
        "C:\\builds\\beta/latest.\tOK?\n";
    // The size is checked before escaping, so the encoded reply comes out larger than targetSize:
    // the two quotes, two backslashes, tab and newline in each line need escapes.
    std::string text;
    while (text.size() < targetSize) text += line;
    JSONValue::Object content;
    content.set("type", "text");
    content.set("text", std::move(text));
    JSONValue::Object result;
    result.set("content", JSONValue::Array{JSONValue(std::move(content))});
    result.set("isError", false);
    JSONValue::Object reply;
    reply.set("jsonrpc", "2.0");
    reply.set("id", 7);
    reply.set("result", std::move(result));
    return JSONValue(std::move(reply)).encoded();
}

// A reply made of many small records: numbers, short texts, nested objects.
std::string objectReply() {
    JSONValue::Array words;
    std::string bytes;
    // The size is measured again only at i = 0, 4096, 8192 and so on, because encoding the whole
    // array for each record would make the setup quadratic. The loop therefore ends with 4096k + 1
    // records.
    for (int i = 0; bytes.size() < targetSize; ++i) {
        JSONValue::Object word;
        word.set("text", i % 7 == 0 ? "Größe" : "word");
        word.set("start", JSONValue::number(i * 0.37));
        word.set("end", JSONValue::number(i * 0.37 + 0.25));
        word.set("confidence", JSONValue::number(0.5 + (i % 50) / 100.0));
        word.set("speaker", JSONValue::object({{"key", "S" + std::to_string(i % 4)}, {"ordinal", i % 4}}));
        word.set("index", i);
        words.push_back(JSONValue(std::move(word)));
        if (i % 4096 == 0) bytes = JSONValue(words).encoded();
    }
    return JSONValue::object({{"jsonrpc", "2.0"}, {"id", 8}, {"result", JSONValue::object({{"words", words}})}})
        .encoded();
}

// The first call builds both inputs, whichever one it asks for. Callers make it before their timed
// loop, so that cost stays out of the figures.
const std::string& input(std::int64_t which) {
    static const std::string text = textReply();
    static const std::string objects = objectReply();
    return which == 0 ? text : objects;
}

void label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "text reply" : "object-heavy reply");
    // Write runs also count the input's bytes, not the bytes they produced.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input(state.range(0)).size()));
}

void BM_JSONValueParse(benchmark::State& state) {
    const std::string& bytes = input(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(JSONValue::parse(bytes));
    label(state);
}

void BM_NlohmannDOMParse(benchmark::State& state) {
    const std::string& bytes = input(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    label(state);
}

void BM_JSONValueEncoded(benchmark::State& state) {
    const JSONValue value = JSONValue::parse(input(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(value.encoded());
    label(state);
}

void BM_NlohmannDump(benchmark::State& state) {
    const nlohmann::json value = nlohmann::json::parse(input(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
    label(state);
}

}  // namespace

BENCHMARK(BM_JSONValueParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDOMParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONValueEncoded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
