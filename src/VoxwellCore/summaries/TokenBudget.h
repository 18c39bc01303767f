// The token arithmetic of one notes call: how many tokens of transcript it may carry once the
// instructions, the answer and a safety margin are set aside. Counts come from the app and may be
// any int64, so every sum saturates. A plain value, any thread.
#pragma once

#include <cstdint>

namespace voxwell::core {

class TokenBudget {
public:
    static constexpr std::int64_t minimumReserve = 300;
    static constexpr std::int64_t maximumReserve = 900;
    static constexpr std::int64_t minimumChunkBudget = 256;
    static constexpr double tighteningFactor = 0.75;

    /// Negative counts are taken as 0.
    TokenBudget(std::int64_t contextSize, std::int64_t instructionTokens) noexcept;

    std::int64_t contextSize() const noexcept { return contextSize_; }
    std::int64_t instructionTokens() const noexcept { return instructionTokens_; }

    /// Held back for the answer: contextSize / 8 within 300 to 900.
    std::int64_t reserve() const noexcept;
    /// contextSize / 10.
    std::int64_t margin() const noexcept;
    /// What is left for the transcript, at least 0.
    std::int64_t chunkBudget() const noexcept;
    /// Whether what is left reaches the minimum chunk budget.
    bool fitsBudget() const noexcept;
    /// A budget times 0.75, truncated toward zero.
    static std::int64_t tightened(std::int64_t budget) noexcept;

    friend bool operator==(const TokenBudget&, const TokenBudget&) = default;

private:
    std::int64_t left() const noexcept;

    std::int64_t contextSize_;
    std::int64_t instructionTokens_;
};

}  // namespace voxwell::core
