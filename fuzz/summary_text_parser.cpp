// Any text as a model's labelled answer and as a title answer, with two speakers: parsing never
// fails, a draft is never empty, owners are speakers, and a title is collapsed valid text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/SummaryTextParser.h"
#include "VoxwellCore/summaries/TitleCleaner.h"
#include "platform/Unicode.h"

// Gives the same bytes to the title cleaner and then to the answer parser, whose results are
// checked separately, so a missing title does not skip the answer checks. Input that yields no
// draft ends the run as a pass. A broken rule aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace core = voxwell::core;
    const auto check = [](bool ok) {
        if (!ok) std::abort();
    };
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> speakers = {"Ana", "Jos\u00E9"};

    if (const auto title = core::TitleCleaner::cleanTitle(text)) {
        check(!title->empty() && voxwell::platform::isValidUTF8(*title));
        check(core::SummaryText::collapsedWhitespace(*title) == *title);
    }

    const auto draft = core::SummaryTextParser::parseAnswer(text, speakers);
    if (!draft) return 0;
    check(!draft->isEmpty());
    // The details are either absent or parallel to the key points: three key points go with zero
    // or three details, so one index serves both lists.
    check(draft->keyPointDetails.empty() || draft->keyPointDetails.size() == draft->keyPoints.size());
    for (const core::ActionItem& item : draft->actionItems) {
        check(voxwell::platform::isValidUTF8(item.text));
        check(!item.owner || *item.owner == speakers[0] || *item.owner == speakers[1]);
    }
    // Group counts must add up to the flat list: groups of 2 and 3 need exactly five items. Having
    // items but no groups is allowed.
    if (!draft->actionGroups.empty()) {
        const std::int64_t counted = std::accumulate(
            draft->actionGroups.begin(), draft->actionGroups.end(), std::int64_t{0},
            [](std::int64_t sum, const core::ActionGroup& group) { return sum + group.count; });
        check(counted == static_cast<std::int64_t>(draft->actionItems.size()));
    }
    return 0;
}
