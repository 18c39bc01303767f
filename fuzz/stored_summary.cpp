// Any bytes given to the stored-summary reader: it never throws, and a record it reads writes out
// and reads back as that record cut to its limits (and cutting again changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "VoxwellCore/summaries/StoredSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using voxwell::core::RecordingSummary;
    using voxwell::core::StoredSummary;
    const StoredSummary stored = StoredSummary::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!stored.record()) return 0;
    const RecordingSummary cut = stored.record()->sanitised();
    if (!(cut.sanitised() == cut)) std::abort();
    const StoredSummary back = StoredSummary::read(stored.record()->encoded());
    if (back.kind() != stored.kind() || !(back.record() == cut)) std::abort();
    (void)stored.readyTitle();
    return 0;
}
