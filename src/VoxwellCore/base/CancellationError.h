// The core's one cancellation exception: thrown by every core operation whose stop token has been
// stopped, caught where a task ends. A plain value, any thread.
#pragma once

#include <exception>
#include <stop_token>

namespace voxwell::core {

struct CancellationError : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

/// Throws CancellationError when `token` has been asked to stop.
inline void throwIfCancelled(const std::stop_token& token) {
    if (token.stop_requested()) throw CancellationError{};
}

}  // namespace voxwell::core
