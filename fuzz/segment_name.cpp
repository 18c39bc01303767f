// Any text as a buffer segment's file name: a name that parses is exactly the name its parts make,
// so it holds no path separator or other stray character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VoxwellCore/audio/BufferSegment.h"
#include "VoxwellCore/audio/SegmentName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace voxwell::core;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const auto parts = SegmentName::parse(name);
    if (!parts) {
        if (BufferSegment::fromFile(name, 100)) std::abort();
        return 0;
    }
    if (SegmentName::make(parts->start, parts->run, parts->seq) != name) std::abort();
    if (name.find('/') != std::string_view::npos || parts->seq < 0) std::abort();
    return 0;
}
