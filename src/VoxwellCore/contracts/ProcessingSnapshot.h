// The processing view of one recording that the app keeps for its screens: the step rows, the
// overall fraction, what voice matching found and the phase. A plain value: any thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/contracts/ProcessingPhase.h"
#include "VoxwellCore/contracts/StepStatus.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct ProcessingSnapshot {
    platform::Uuid recordingID;
    std::vector<StepStatus> steps;
    double overall = 0;  // 0 to 1
    std::optional<std::int64_t> voicesFound;
    std::vector<std::string> comparedWith;  // names of the saved voices compared with
    ProcessingPhase phase = Phase::Running{};

    /// The step of the first active row, in list order.
    std::optional<ProcessingStep> activeStep() const;
    /// "Step N of M", counting the rows that are not skipped.
    std::string stepLabel() const;

    friend bool operator==(const ProcessingSnapshot& a, const ProcessingSnapshot& b) {
        return a.recordingID == b.recordingID && a.steps == b.steps && a.overall == b.overall &&
               a.voicesFound == b.voicesFound &&
               std::ranges::equal(a.comparedWith, b.comparedWith, [](const std::string& x, const std::string& y) {
                   return sameText(x, y);
               }) &&
               a.phase == b.phase;
    }
};

}  // namespace voxwell::core
