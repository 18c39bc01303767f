/*
 * Builds a segment record from a file's name and size without opening the file, and hashes such
 * records for unordered containers.
 */
#include "VoxwellCore/audio/BufferSegment.h"

#include "VoxwellCore/audio/SegmentName.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

#include <algorithm>

namespace voxwell::core {

std::optional<BufferSegment> BufferSegment::fromFile(std::string_view name, std::uint64_t fileSize) {
    auto parts = SegmentName::parse(name);
    if (!parts) return std::nullopt;
    // The size is unsigned, so subtracting from a file under 44 bytes would wrap to a huge count.
    // 32044 bytes leave 32000, which is 16000 frames or one second; an odd last byte is dropped by
    // the halving.
    const std::uint64_t sampleBytes = fileSize > 44 ? fileSize - 44 : 0;
    return BufferSegment{std::string(name), parts->start, std::move(parts->run), parts->seq,
                         static_cast<std::int64_t>(sampleBytes / 2)};
}

}  // namespace voxwell::core

// Mixes the five fields that the defaulted equality compares. A field that equality ignores must
// not be added here, or equal segments could hash apart.
std::size_t std::hash<voxwell::core::BufferSegment>::operator()(const voxwell::core::BufferSegment& segment) const noexcept {
    using voxwell::core::hashCombine;
    std::size_t seed = std::hash<std::string>{}(segment.name);
    hashCombine(seed, voxwell::core::hashTime(segment.start.secondsSince1970));
    hashCombine(seed, std::hash<std::string>{}(segment.run));
    hashCombine(seed, std::hash<std::int64_t>{}(segment.seq));
    hashCombine(seed, std::hash<std::int64_t>{}(segment.frames));
    return seed;
}
