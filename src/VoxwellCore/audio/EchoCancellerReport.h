// What one echo-cancelling run found and removed: block counts, the median echo delay and the
// energy of the removed echo. A plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace voxwell::core {

struct EchoCancellerReport {
    std::int64_t blocks = 0;          // analysis blocks counted
    std::int64_t activeBlocks = 0;    // with a reference loud enough to analyse
    std::int64_t ownBlocks = 0;       // cleaned with their own filter
    std::int64_t borrowedBlocks = 0;  // cleaned with a neighbour's filter
    std::optional<double> delaySeconds;
    std::optional<double> echoDB;     // mean power of the removed echo over the measured frames
    std::optional<double> removedDB;  // microphone energy over cleaned energy there

    friend bool operator==(const EchoCancellerReport&, const EchoCancellerReport&) = default;
};

}  // namespace voxwell::core
