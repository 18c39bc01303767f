/*
 * Takes the instructions, an answer reserve and a margin off the context size; chunkBudget and
 * fitsBudget both read that one remainder, which may be negative.
 */
#include "VoxwellCore/summaries/TokenBudget.h"

#include <algorithm>

#include "platform/Saturating.h"

namespace voxwell::core {

TokenBudget::TokenBudget(std::int64_t contextSize, std::int64_t instructionTokens) noexcept
    : contextSize_(std::max<std::int64_t>(contextSize, 0)), instructionTokens_(std::max<std::int64_t>(instructionTokens, 0)) {}

std::int64_t TokenBudget::reserve() const noexcept {
    return std::clamp<std::int64_t>(contextSize_ / 8, minimumReserve, maximumReserve);
}

std::int64_t TokenBudget::margin() const noexcept { return contextSize_ / 10; }

std::int64_t TokenBudget::left() const noexcept {
    using platform::saturatingSubtract;
    // A context of 4096 with 500 instruction tokens leaves 4096 - 500 - 512 - 409 = 2675. A
    // context of 1000 leaves only 100, because the reserve is raised to 300.
    return saturatingSubtract(saturatingSubtract(saturatingSubtract(contextSize_, instructionTokens_), reserve()), margin());
}

std::int64_t TokenBudget::chunkBudget() const noexcept { return std::max<std::int64_t>(left(), 0); }

bool TokenBudget::fitsBudget() const noexcept { return left() >= minimumChunkBudget; }

std::int64_t TokenBudget::tightened(std::int64_t budget) noexcept {
    return platform::saturatingInt(static_cast<double>(budget) * tighteningFactor);
}

}  // namespace voxwell::core
