// The stages the speech engine plans to go through while it prepares its models, with how long
// each is expected to take. A plain value: any thread.
#pragma once

#include <optional>
#include <vector>

#include "VoxwellCore/contracts/PrepareStage.h"

namespace voxwell::core {

struct PreparePlan {
    struct Step {
        PrepareStage stage = PrepareStage::diarizer;
        double expectedSeconds = 0;
        bool isDone = false;
        bool isWarm = false;

        friend bool operator==(const Step&, const Step&) = default;
    };

    std::vector<Step> steps;
    bool timesFromThisDevice = false;  // the expected durations were measured here

    /// The first step of `stage`, in list order.
    std::optional<Step> stepFor(PrepareStage stage) const {
        for (const Step& step : steps) {
            if (step.stage == stage) return step;
        }
        return std::nullopt;
    }

    friend bool operator==(const PreparePlan&, const PreparePlan&) = default;
};

}  // namespace voxwell::core
