// The launch LaunchConfigProcessTest gives LaunchConfigChild under `env -i`: these variables and
// no others, one of them not UTF-8. Shared by both sides so that they cannot drift apart.
#pragma once

#include <string_view>

#include "VoxwellCore/config/LaunchConfig.h"

namespace voxwell::core::test {

inline const LaunchConfig::Environment launchConfigChildEnvironment{
    {"VOXWELL_MCP", " on"},
    {"VOXWELL_MCP_TEST_PORT", "+4100"},
    {"VOXWELL_CHANNEL", "Caf\xff"},  // not UTF-8: read as U+FFFD
    {"VOXWELL_SERVER_APPS", "mlx,ollama"},
    {"VOXWELL_COMPLETING_HOLD", "3"},
    {"EMPTY", ""},
};

/// The child's last argument; an argument before it is one the launch record does not know.
inline constexpr std::string_view launchConfigChildSwitch = "-uiTesting";

}  // namespace voxwell::core::test
