// How a stored voice sample came about, with its raw texts and JSON form, and the rules that say
// whether a sample is trusted. Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

struct MatchPolicy;

enum class SampleOrigin { named, confirmed, strongMatch, addedFromRecording, merged, corrected };

inline constexpr std::array<SampleOrigin, 6> allSampleOrigins = {
    SampleOrigin::named,  SampleOrigin::confirmed, SampleOrigin::strongMatch, SampleOrigin::addedFromRecording,
    SampleOrigin::merged, SampleOrigin::corrected};

std::string_view rawValue(SampleOrigin origin);
/// Exact and case-sensitive; nothing for any other text.
std::optional<SampleOrigin> parseSampleOrigin(std::string_view text);

/// The raw text as a JSON string.
mcp::JSONValue toJSON(SampleOrigin origin);
/// Throws DecodingError: typeMismatch for a non-string, dataCorrupted for an unknown text.
SampleOrigin sampleOriginFromJSON(const mcp::JSONValue& value, const CodingPath& path = CodingPath::root());

/// strongMatch and merged: learnt by the matcher rather than given by the user.
bool isAutomatic(SampleOrigin origin);

namespace SampleTrust {
/// Not automatic, and speechSeconds >= the policy's minSampleSeconds (exactly, no slack).
bool isTrusted(SampleOrigin origin, double speechSeconds, const MatchPolicy& policy);
}  // namespace SampleTrust

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::SampleOrigin> {
    std::size_t operator()(voxwell::core::SampleOrigin origin) const noexcept {
        return std::hash<std::string_view>{}(voxwell::core::rawValue(origin));
    }
};
