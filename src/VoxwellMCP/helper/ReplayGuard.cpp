/*
 * Keeps each admitted nonce in two containers that must change together: a multimap by time owns
 * the text, and a hash index views it.
 */
#include "VoxwellMCP/helper/ReplayGuard.h"

namespace voxwell::mcp {

ReplayGuard::ReplayGuard(double window, std::int64_t capacity) : window_(window), capacity_(capacity) {}

ReplayGuard::Admission ReplayGuard::admit(std::string_view nonce, platform::Instant now) {
    const std::lock_guard lock(mutex_);
    const double cutoff = now.secondsSince1970 - window_;
    // Every entry with time <= cutoff lies at the front; a NaN cutoff or time removes nothing.
    while (!byTime_.empty() && byTime_.begin()->first <= cutoff) {
        // The index entry goes first, since its key views the text that the next erase frees.
        byNonce_.erase(byTime_.begin()->second);
        byTime_.erase(byTime_.begin());
    }
    if (byNonce_.contains(nonce)) return Admission::replayed;
    // Tested after the look-up, so a repeat counts as replayed even when the guard is full.
    if (static_cast<std::int64_t>(byNonce_.size()) >= capacity_) return Admission::full;
    const auto entry = byTime_.emplace(now.secondsSince1970, std::string(nonce));
    // The key must view the stored copy, as the caller's text may not outlive this call.
    byNonce_.emplace(entry->second, entry);
    return Admission::admitted;
}

bool ReplayGuard::accept(std::string_view nonce, platform::Instant now) {
    return admit(nonce, now) == Admission::admitted;
}

}  // namespace voxwell::mcp
