// The helper answers initialize, ping and tools/list itself on every connection, and every name
// from outside is cleaned: these measure one local reply and one cleaning.
#include "VoxwellMCP/protocol/ClientName.h"
#include "VoxwellMCP/protocol/MCPServer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using voxwell::mcp::ClientName::sanitize;
using voxwell::mcp::MCPServer;

void handle(benchmark::State& state, const char* line) {
    const MCPServer server("1.0");
    for (auto _ : state) benchmark::DoNotOptimize(server.handle(line));
}

void BM_ToolsList(benchmark::State& state) { handle(state, R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"); }
void BM_Initialize(benchmark::State& state) {
    handle(state, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                  R"("clientInfo":{"name":"claude-code","version":"2.0"}}})");
}
void BM_Ping(benchmark::State& state) { handle(state, R"({"jsonrpc":"2.0","id":3,"method":"ping"})"); }

void BM_SanitizeShortName(benchmark::State& state) {
    const std::string name = "  Claude \t Desktop  ";
    for (auto _ : state) benchmark::DoNotOptimize(sanitize(name));
}

// The largest name still read: 1024 bytes of mixed text, cut to 64 characters.
void BM_SanitizeLongestName(benchmark::State& state) {
    std::string name;
    while (name.size() + 12 <= 1024) name += "Zo\u00EB \u200B\U0001F44D\t x ";
    for (auto _ : state) benchmark::DoNotOptimize(sanitize(name));
}

}  // namespace

BENCHMARK(BM_ToolsList);
BENCHMARK(BM_Initialize);
BENCHMARK(BM_Ping);
BENCHMARK(BM_SanitizeShortName);
BENCHMARK(BM_SanitizeLongestName);
BENCHMARK_MAIN();
