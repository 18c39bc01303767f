// One paragraph of live text while a recording runs: its confirmed and its still-changing words.
// A plain value: any thread.
#pragma once

#include <cstdint>
#include <string>

namespace voxwell::core {

struct LiveParagraph {
    /// Position in the list of paragraphs, from 0.
    std::int64_t id = 0;
    std::string confirmed;
    std::string volatileText;  // `volatile` is a C++ keyword

    friend bool operator==(const LiveParagraph&, const LiveParagraph&) = default;
};

}  // namespace voxwell::core
