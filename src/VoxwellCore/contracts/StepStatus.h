// One row of a recording's step list: the step, its state and its subtitle. A row is identified by
// its step. A plain value: any thread.
#pragma once

#include <string>
#include <string_view>

#include "VoxwellCore/contracts/ProcessingStep.h"
#include "VoxwellCore/contracts/StepState.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct StepStatus {
    ProcessingStep step = ProcessingStep::transcribing;
    StepState state = Step::Waiting{};
    std::string subtitle;

    ProcessingStep id() const noexcept { return step; }
    /// "inProgress", "skipped", "waiting" or "done".
    std::string_view stateKey() const noexcept {
        constexpr std::string_view keys[] = {"inProgress", "skipped", "waiting", "done"};
        // A state left without a value by a failed assignment has no key.
        return state.valueless_by_exception() ? std::string_view{} : keys[state.index()];
    }

    friend bool operator==(const StepStatus& a, const StepStatus& b) {
        return a.step == b.step && a.state == b.state && sameText(a.subtitle, b.subtitle);
    }
};

}  // namespace voxwell::core
