#include "VoxwellMCP/helper/RunStdio.h"

#include "VoxwellMCP/helper/LineSplitter.h"
#include "VoxwellMCP/helper/LineWriter.h"
#include "VoxwellMCP/protocol/RPCEncode.h"
#include "VoxwellMCP/protocol/RPCMessage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace voxwell::mcp {
namespace {

constexpr std::size_t readBufferSize = 64 * 1024;

// Only a request whose method is exactly "initialize" is answered before reading on. The method
// can be spelled with escapes, so only lines with neither the word nor a backslash are spared
// the parse.
bool isInitialize(std::string_view line) {
    if (line.find("initialize") == std::string_view::npos && line.find('\\') == std::string_view::npos) {
        return false;
    }
    const auto parsed = RPCMessage::parse(line);
    const auto* message = std::get_if<RPCMessage>(&parsed);
    const auto* request = message ? message->request() : nullptr;
    return request && request->method == "initialize";
}

// The line tasks of one run: each answers one line on a thread of its own.
class LineTasks {
public:
    explicit LineTasks(StdioBridge& bridge, LineWriter& writer) : bridge_(bridge), writer_(writer) {}
    LineTasks(const LineTasks&) = delete;
    LineTasks& operator=(const LineTasks&) = delete;
    ~LineTasks() { stopAll(); }

    void start(LineSplitter::Result line) {
        reapFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard lock(mutex_);
            ++started_;
        }
        // Shared, not moved into the thread: a thread that cannot be started consumes its body.
        auto shared = std::make_shared<const LineSplitter::Result>(std::move(line));
        try {
            tasks_.push_back({std::jthread([this, shared, done](std::stop_token stop) {
                                  answer(*shared, stop);
                                  finish(*done);
                              }),
                              done});
        } catch (const std::system_error&) {
            // No thread to be had: answer on the reading thread rather than drop the line.
            answer(*shared, {});
            finish(*done);
        }
    }

    /// Waits until every task has ended or `limit` has passed, then stops and joins the rest.
    void drain(std::chrono::steady_clock::duration limit) {
        {
            std::unique_lock lock(mutex_);
            if (started_ == 0) return;
            changed_.wait_for(lock, limit, [this] { return finished_ == started_; });
        }
        stopAll();
    }

private:
    struct Task {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void answer(const LineSplitter::Result& line, std::stop_token stop) {
        std::optional<std::string> reply;
        if (const auto* complete = std::get_if<LineSplitter::Line>(&line)) {
            reply = bridge_.handle(complete->bytes, stop);
        } else {
            reply = RPCEncode::error(std::nullopt, RPCError::invalidRequest());
        }
        if (reply) writer_.write(*reply);
    }

    void finish(std::atomic<bool>& done) {
        {
            std::lock_guard lock(mutex_);
            ++finished_;
        }
        done = true;
        changed_.notify_all();
    }

    // Joins tasks that have ended, so that a long session does not keep a thread per line.
    void reapFinished() {
        std::erase_if(tasks_, [](const Task& task) { return task.done->load(); });
    }

    void stopAll() {
        for (auto& task : tasks_) task.thread.request_stop();
        tasks_.clear();
    }

    StdioBridge& bridge_;
    LineWriter& writer_;
    std::vector<Task> tasks_;  // only the reading thread touches the list
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t started_ = 0;   // guarded by mutex_
    std::size_t finished_ = 0;  // guarded by mutex_
};

}  // namespace

void runStdio(StdioBridge& bridge, int input, int output, std::function<void()> onClosed,
              ServeLoopOptions options) {
    LineWriter writer(output, std::move(onClosed));
    LineTasks tasks(bridge, writer);
    LineSplitter splitter(options.maxLine);

    auto take = [&](LineSplitter::Result line) {
        if (const auto* complete = std::get_if<LineSplitter::Line>(&line); complete && isInitialize(complete->bytes)) {
            // Its protocol version and client name hold for every later line.
            if (auto reply = bridge.handle(complete->bytes)) writer.write(*reply);
            return;
        }
        tasks.start(std::move(line));
    };

    std::vector<char> buffer(readBufferSize);
    for (;;) {
        const ssize_t count = ::read(input, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // a read error ends the input like its end
        splitter.push(std::string_view(buffer.data(), std::size_t(count)), take);
    }
    if (auto last = splitter.finish()) take(std::move(*last));
    tasks.drain(options.drain);
}

}  // namespace voxwell::mcp
