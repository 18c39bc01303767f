// The recorder's own stop: free storage fell below the buffer's floor. A plain value; any thread.
#pragma once

#include <stdexcept>

namespace voxwell::core {

class BufferRecorderError : public std::runtime_error {
public:
    enum class Kind { lowStorage };

    static BufferRecorderError lowStorage() { return BufferRecorderError(Kind::lowStorage); }
    Kind kind() const noexcept { return kind_; }
    friend bool operator==(const BufferRecorderError& a, const BufferRecorderError& b) { return a.kind_ == b.kind_; }

private:
    explicit BufferRecorderError(Kind kind) : std::runtime_error("storage too low for the always-on buffer"), kind_(kind) {}
    Kind kind_;
};

}  // namespace voxwell::core
