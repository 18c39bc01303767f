// One part of one segment file that a save takes: the file, its first frame, how many frames, and
// whether 0.5 s of silence goes before it. A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace voxwell::core {

struct SpanPiece {
    std::string name;
    std::int64_t firstFrame = 0;
    std::int64_t frameCount = 0;
    /// A gap of at least 1 s before this piece: the writer puts 0.5 s of silence first.
    bool joinBefore = false;

    friend bool operator==(const SpanPiece&, const SpanPiece&) = default;
};

}  // namespace voxwell::core
