// The Asio side of EventQueue, shared with the socket layer of this folder only.
// Everything here runs on the queue's one thread unless its comment says otherwise.
#pragma once

#include <asio/error.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <mutex>
#include <system_error>
#include <thread>

#include "platform/EventQueue.h"

namespace voxwell::platform {

struct EventQueue::Impl {
    // A concurrency hint of 1: only the queue's own thread runs handlers.
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    std::thread thread;
    std::once_flag stopped;
};

/// Asio reports POSIX codes in a category of its own; callers above this folder get std::system_category.
inline std::error_code portableError(const std::error_code& error) {
    if (error && error.category() == asio::error::get_system_category()) {
        return std::error_code(error.value(), std::system_category());
    }
    return error;
}

}  // namespace voxwell::platform
