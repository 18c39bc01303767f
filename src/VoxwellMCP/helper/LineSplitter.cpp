/*
 * Gathers input into lines, with one result per newline. Text beyond the limit is dropped and
 * remembered as an overflow, so the buffer stays bounded and the next line starts afresh.
 */
#include "VoxwellMCP/helper/LineSplitter.h"

#include <utility>

namespace voxwell::mcp {

LineSplitter::Result LineSplitter::take() {
    Result result = TooLong{};
    if (!overflowed_) {
        if (!buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
        result = Line{std::move(buffer_)};
    }
    // A moved-from string has unspecified content, so it must be cleared before reuse.
    buffer_.clear();
    overflowed_ = false;
    return result;
}

void LineSplitter::append(std::string_view part) {
    // The buffer never exceeds the limit, so this subtraction can't wrap.
    const std::size_t room = maxLine_ - buffer_.size();
    if (part.size() > room) {
        overflowed_ = true;
        part = part.substr(0, room);
    }
    buffer_.append(part);
}

std::optional<LineSplitter::Result> LineSplitter::push(std::uint8_t byte) {
    if (byte == '\n') return take();
    if (buffer_.size() < maxLine_) {
        buffer_.push_back(static_cast<char>(byte));
    } else {
        overflowed_ = true;
    }
    return std::nullopt;
}

std::optional<LineSplitter::Result> LineSplitter::finish() {
    // After a final newline nothing is pending, so no extra empty line appears.
    if (!overflowed_ && buffer_.empty()) return std::nullopt;
    return take();
}

}  // namespace voxwell::mcp
