// A simulated call of a test launch: the app that holds it, when it starts and ends (bounded by
// LaunchConfig's call ranges, which the value itself does not check) and whether it is off screen.
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct FakeCall {
    std::string bundleID;
    std::int64_t after = 0;
    std::optional<std::int64_t> ends;
    bool offScreen = false;

    friend bool operator==(const FakeCall& a, const FakeCall& b) {
        return sameText(a.bundleID, b.bundleID) && a.after == b.after && a.ends == b.ends &&
               a.offScreen == b.offScreen;
    }
};

}  // namespace voxwell::core
