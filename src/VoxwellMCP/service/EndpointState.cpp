/*
 * Takes the mutex for each read or change, so setServing() replaces the switch and its date
 * together. Two separate getter calls may still straddle a change.
 */
#include "VoxwellMCP/service/EndpointState.h"

namespace voxwell::mcp {

bool EndpointState::serving() const {
    const std::lock_guard lock(mutex_);
    return values_.serving;
}

std::optional<platform::Instant> EndpointState::since() const {
    const std::lock_guard lock(mutex_);
    return values_.since;
}

void EndpointState::setServing(bool serving, platform::Instant date) {
    const std::lock_guard lock(mutex_);
    values_.serving = serving;
    values_.since = serving ? std::optional(date) : std::nullopt;
}

}  // namespace voxwell::mcp
