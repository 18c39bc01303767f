// RepetitionGuard::check on arbitrary text with arbitrary parameters: it ends, and a hit keeps a
// prefix of the (scrubbed) text that is valid UTF-8.
#include "VoxwellCore/summaries/RepetitionGuard.h"
#include "platform/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace voxwell;

namespace {

std::int64_t takeParameter(const std::uint8_t*& data, std::size_t& size) {
    // Small values are the interesting ones; the top bit of the first byte asks for an extreme.
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t value = data[1];
    data += 2;
    size -= 2;
    if (mode & 0x80) return (mode & 1) ? INT64_MAX : INT64_MIN;
    return static_cast<std::int64_t>(value % 64) - 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto check = [](bool ok) {
        if (!ok) std::abort();
    };
    const std::int64_t minSentence = takeParameter(data, size);
    const std::int64_t sentenceRepeats = takeParameter(data, size);
    const std::int64_t minRun = takeParameter(data, size);
    const std::int64_t runRepeats = takeParameter(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const core::RepetitionGuard guard(true, minSentence, sentenceRepeats, minRun, runRepeats);

    const std::string scrubbed = platform::scrubUTF8(text);
    for (const auto& hit : {guard.check(text), guard.sentenceHit(text), guard.runHit(text)}) {
        if (!hit) continue;
        check(scrubbed.compare(0, hit->kept.size(), hit->kept) == 0);
        check(hit->kept.size() <= scrubbed.size());
        check(platform::isValidUTF8(hit->kept));
    }
    return 0;
}
