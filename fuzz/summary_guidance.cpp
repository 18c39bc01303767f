// Guidance cleaning on arbitrary bytes: the cleaned text is valid, never has a problem other than
// being empty, cleans to itself, and quoting it leaves no double quote inside.
#include "VoxwellCore/summaries/SummaryPrompts.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace voxwell;
namespace prompts = core::SummaryPrompts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto check = [](bool ok) {
        if (!ok) std::abort();
    };
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cleaned = prompts::cleanGuidance(text);
    check(platform::isValidUTF8(cleaned));
    const auto problem = prompts::guidanceProblem(cleaned);
    check(!problem || *problem == prompts::GuidanceProblem::empty);
    check(prompts::cleanGuidance(cleaned) == cleaned);
    if (!prompts::guidanceProblem(text)) check(cleaned == prompts::normaliseGuidance(text));

    const std::string quoted = prompts::quoteGuidance(cleaned);
    check(std::count(quoted.begin(), quoted.end(), '"') == 2);
    const auto hash = core::promptHash(std::string(text));
    check(!hash || hash->size() == 19);
    return 0;
}
