// What the speech engine reports while it prepares its models. A plain value: any thread.
#pragma once

#include <optional>
#include <variant>

#include "VoxwellCore/contracts/PreparePlan.h"
#include "VoxwellCore/contracts/PrepareStage.h"

namespace voxwell::core {

namespace Prepare {

/// Models are downloading; the fraction done (0 to 1) when known.
struct Downloading {
    std::optional<double> fraction;
    friend bool operator==(const Downloading&, const Downloading&) = default;
};
struct Planned {
    PreparePlan plan;
    friend bool operator==(const Planned&, const Planned&) = default;
};
struct StageStarted {
    PrepareStage stage = PrepareStage::diarizer;
    friend bool operator==(const StageStarted&, const StageStarted&) = default;
};
struct StageFinished {
    PrepareStage stage = PrepareStage::diarizer;
    friend bool operator==(const StageFinished&, const StageFinished&) = default;
};

}  // namespace Prepare

using PrepareEvent = std::variant<Prepare::Downloading, Prepare::Planned, Prepare::StageStarted, Prepare::StageFinished>;

}  // namespace voxwell::core
