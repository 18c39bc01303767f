// Why running always-on capture ended. A plain value: any thread.
#pragma once

#include "VoxwellCore/contracts/MessageCase.h"

namespace voxwell::core {

enum class AlwaysOnEndKind { failed, lowStorage, mediaServicesReset };

/// `AlwaysOnEndReason::withMessage(text)` is the failed case.
using AlwaysOnEndReason = MessageCase<AlwaysOnEndKind, AlwaysOnEndKind::failed>;

}  // namespace voxwell::core
