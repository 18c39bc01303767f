// Cuts a byte stream into lines at line feeds, dropping one trailing carriage return and never
// holding more than `maxLine` bytes of a line. One splitter per input stream, used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace voxwell::mcp {

class LineSplitter {
public:
    /// A complete line, without its line feed and without one trailing carriage return.
    struct Line {
        std::string bytes;
        friend bool operator==(const Line&, const Line&) = default;
    };
    /// A line that passed `maxLine`; its bytes are gone.
    struct TooLong {
        friend bool operator==(const TooLong&, const TooLong&) = default;
    };
    using Result = std::variant<Line, TooLong>;

    explicit LineSplitter(std::size_t maxLine) : maxLine_(maxLine) {}

    /// One byte of input; a finished line when the byte was a line feed.
    std::optional<Result> push(std::uint8_t byte);
    /// Feeds every byte of `bytes`, handing each finished line to `onLine` in order.
    template <typename OnLine>
    void push(std::string_view bytes, OnLine&& onLine);
    /// At end of input: the pending line, if any. Leaves the splitter empty.
    std::optional<Result> finish();

    std::size_t maxLine() const { return maxLine_; }

private:
    Result take();
    /// Keeps what fits below `maxLine` of bytes holding no line feed; drops the rest.
    void append(std::string_view part);

    std::size_t maxLine_;
    std::string buffer_;
    bool overflowed_ = false;
};

template <typename OnLine>
void LineSplitter::push(std::string_view bytes, OnLine&& onLine) {
    // The same rule as byte by byte, taken a run of bytes between line feeds at a time.
    while (!bytes.empty()) {
        const auto feed = bytes.find('\n');
        append(bytes.substr(0, feed));
        if (feed == std::string_view::npos) return;
        onLine(take());
        bytes.remove_prefix(feed + 1);
    }
}

}  // namespace voxwell::mcp
