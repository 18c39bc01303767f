// The state of the speech engine's models, with the message shown when they failed.
// A plain value: any thread.
#pragma once

#include <string_view>

#include "VoxwellCore/contracts/MessageCase.h"

namespace voxwell::core {

enum class ModelStatusKind { failed, installed, preparing, ready };

/// `ModelStatus::withMessage(text)` is the failed status.
using ModelStatus = MessageCase<ModelStatusKind, ModelStatusKind::failed>;

/// The failure message for models missing from the installed app.
inline constexpr std::string_view missingModelsText =
    "Speech models are missing from this copy of Voxwell. Install it again to fix this.";

}  // namespace voxwell::core
