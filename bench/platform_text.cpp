// Costs of the text and crypto primitives on the hot paths: budgets counted in graphemes and
// UTF-16 units over transcript-sized texts, NFC ordering of short keys, word splitting, MACs.
#include "VoxwellCore/summaries/SplitWords.h"
#include "platform/Base64URL.h"
#include "platform/Crypto.h"
#include "platform/Unicode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace voxwell;

// Fixed inputs are run through one text or crypto primitive per benchmark. This helper appends
// whole units until the size is reached, so the result can run slightly over but does not end
// inside a character; an empty unit would loop forever. The ASCII and mixed texts made with it are
// built on first use and then shared, which leaves later iterations only a cheap check.
std::string repeatedText(std::string_view unit, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
}

const std::string& asciiText() {
    // Each 48-byte line has 47 graphemes, because CR LF counts as one. Even for ASCII the count is
    // not simply the byte length.
    static const std::string text = repeatedText("So we met on Tuesday, and the plan was simple.\r\n", 32'000);
    return text;
}

const std::string& mixedText() {
    // Holds composed and combining accents, CJK, a joined family emoji and a flag. The family
    // alone is 18 bytes, 8 UTF-16 units and one grapheme, so the three measures differ clearly.
    static const std::string text =
        repeatedText("Caf\u00E9 cre\u0300me \u65E5\u672C\u8A9E \U0001F468\u200D\U0001F469\u200D\U0001F467 ok\u00A0\U0001F1E9\U0001F1EA. ", 32'000);
    return text;
}

void BM_GraphemeCountASCII(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::graphemeCount(asciiText()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asciiText().size()));
}
BENCHMARK(BM_GraphemeCountASCII);

void BM_GraphemeCountMixed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::graphemeCount(mixedText()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mixedText().size()));
}
BENCHMARK(BM_GraphemeCountMixed);

void BM_UTF16LengthMixed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::utf16Length(mixedText()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mixedText().size()));
}
BENCHMARK(BM_UTF16LengthMixed);

void BM_NFCMixed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::nfc(mixedText()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mixedText().size()));
}
BENCHMARK(BM_NFCMixed);

void BM_CompareNFCShortKeys(benchmark::State& state) {
    // The é is composed in one key and decomposed in the other, so they are equal under NFC up to
    // the trailing " 2" and the comparison can't settle at the first differing byte.
    const std::string a = "Speaker Jos\u00E9", b = "Speaker Jose\u0301 2";
    for (auto _ : state) benchmark::DoNotOptimize(platform::compareNFC(a, b));
}
BENCHMARK(BM_CompareNFCShortKeys);

void BM_SplitWordsMixed(benchmark::State& state) {
    // 2,000 bytes are 35 whole units of 57 bytes plus the 5 bytes of "Café", so the cut falls
    // between characters. Changing the text or the length can split one.
    const std::string line = mixedText().substr(0, 2000);
    for (auto _ : state) benchmark::DoNotOptimize(core::splitWords(line));
}
BENCHMARK(BM_SplitWordsMixed);

void BM_HMACSHA256_4KiB(benchmark::State& state) {
    const platform::Bytes key = platform::randomBytes(32);
    const platform::Bytes body = platform::randomBytes(4096);
    for (auto _ : state) benchmark::DoNotOptimize(platform::hmacSHA256(key, body));
}
BENCHMARK(BM_HMACSHA256_4KiB);

void BM_Base64URLDecodeLongToken(benchmark::State& state) {
    // 32 bytes encode to 43 characters, not counting padding.
    const std::string token = platform::base64urlEncode(platform::randomBytes(32));
    for (auto _ : state) benchmark::DoNotOptimize(platform::base64urlDecode(token));
}
BENCHMARK(BM_Base64URLDecodeLongToken);

}  // namespace

BENCHMARK_MAIN();
