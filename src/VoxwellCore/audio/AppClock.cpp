/*
 * Supplies the current time by calling a stored function, which either reads the platform clock or
 * returns one captured date.
 */
#include "VoxwellCore/audio/AppClock.h"

namespace voxwell::core {

const AppClock& AppClock::system() {
    static const AppClock clock{[] { return platform::Instant::now(); }};
    return clock;
}

AppClock AppClock::frozen(platform::Instant date) {
    return AppClock{[date] { return date; }};
}

}  // namespace voxwell::core
