/*
 * Derives the current step and its "Step N of M" label from the rows on each call, so neither can
 * fall out of date with them.
 */
#include "VoxwellCore/contracts/ProcessingSnapshot.h"

namespace voxwell::core {

std::optional<ProcessingStep> ProcessingSnapshot::activeStep() const {
    for (const StepStatus& row : steps) {
        if (std::holds_alternative<Step::Active>(row.state)) return row.step;
    }
    return std::nullopt;
}

std::string ProcessingSnapshot::stepLabel() const {
    std::int64_t counted = 0;
    std::optional<std::int64_t> activePosition;
    const std::optional<ProcessingStep> active = activeStep();
    for (const StepStatus& row : steps) {
        if (std::holds_alternative<Step::Skipped>(row.state)) continue;
        ++counted;
        // The first counted row of the active step, which may come before the active row itself.
        if (active && !activePosition && row.step == *active) activePosition = counted;
    }
    // Without an active row the position is the last counted one: two finished rows and one
    // skipped give "Step 2 of 2". With nothing counted it is 1.
    const std::int64_t position = activePosition.value_or(counted == 0 ? 1 : counted);
    return "Step " + std::to_string(position) + " of " + std::to_string(counted);
}

}  // namespace voxwell::core
