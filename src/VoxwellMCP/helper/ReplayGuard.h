// Lets each verified request nonce through once within a time window, remembering at most a fixed
// number of nonces. One instance is shared by every request the service handles; any thread may
// call it, and one mutex makes each admission atomic.
#pragma once

#include "platform/Instant.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace voxwell::mcp {

class ReplayGuard final {
public:
    enum class Admission { admitted, replayed, full };

    /// `window` in seconds; `capacity` is the most nonces held at once (0 or less refuses all).
    ReplayGuard(double window, std::int64_t capacity);

    ReplayGuard(const ReplayGuard&) = delete;
    ReplayGuard& operator=(const ReplayGuard&) = delete;

    /// Forgets nonces admitted at or before now minus the window, then answers for this one;
    /// records it only when admitted.
    Admission admit(std::string_view nonce, platform::Instant now);
    /// admit() == admitted.
    bool accept(std::string_view nonce, platform::Instant now);

private:
    /// Ascending times with NaN after every number, so that the order stays strict and weak.
    struct EarlierTime {
        bool operator()(double a, double b) const { return a < b || (a == a && b != b); }
    };
    using ByTime = std::multimap<double, std::string, EarlierTime>;

    const double window_;
    const std::int64_t capacity_;
    std::mutex mutex_;
    // The nonces seen with their admission times, guarded by mutex_. Ordered by time, so that
    // forgetting old nonces visits only the ones it removes; indexed by nonce for the look-up.
    ByTime byTime_;
    std::unordered_map<std::string_view, ByTime::iterator> byNonce_;  // views into byTime_'s nodes
};

}  // namespace voxwell::mcp
