// A run of summary input lines that fits one notes call, with the token count measured for its
// rendered text. A plain value, any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "VoxwellCore/summaries/SummaryInput.h"

namespace voxwell::core {

struct TranscriptChunk {
    std::vector<SummaryInput::Line> lines;
    std::int64_t tokens = 0;

    friend bool operator==(const TranscriptChunk&, const TranscriptChunk&) = default;
};

}  // namespace voxwell::core
