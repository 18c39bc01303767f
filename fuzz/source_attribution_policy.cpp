// Any bytes as a stored attribution policy: refused with a parse or decoding error, or a policy
// that writes out and reads back unchanged and attributes speakers, long and odd spans included,
// without a hang or undefined behaviour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "VoxwellCore/audio/SourceAttribution.h"
#include "VoxwellCore/base/DecodingError.h"

using namespace voxwell::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SourceAttributionPolicy policy;
    try {
        policy = SourceAttributionPolicy::fromJSON(
            voxwell::mcp::JSONValue::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const voxwell::mcp::JSONParseError&) {
        return 0;
    } catch (const DecodingError&) {
        return 0;
    }
    // A number beyond the double range reads as infinite and is written as null: no round trip.
    const bool finite = std::isfinite(policy.frameSeconds) && std::isfinite(policy.referencePercentile) &&
                        std::isfinite(policy.systemHangoverSeconds) && std::isfinite(policy.minVoicedShare) &&
                        std::isfinite(policy.minCleanSeconds) && std::isfinite(policy.minStemCoverage);
    if (finite) {
        const auto text = policy.toJSON().encoded();
        if (!(SourceAttributionPolicy::fromJSON(voxwell::mcp::JSONValue::parse(text)) == policy)) std::abort();
    }

    // One second of a system stem with speech in its first half, and a mix.
    std::vector<float> system(16000, 0.0f);
    std::vector<float> mix(16000, 0.01f);
    for (std::size_t i = 0; i < 8000; ++i) system[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    const auto systemLevels = SourceAttribution::levels(system, 16000, policy);
    const auto mixLevels = SourceAttribution::levels(mix, 16000, policy);
    const double inf = std::numeric_limits<double>::infinity();
    const std::map<std::string, std::vector<TimeRange>> speakers{
        {"a", {TimeRange(0, 0.5), TimeRange(0.25, 1e12)}},
        {"b", {TimeRange::unordered(-inf, inf), TimeRange::unordered(std::nan(""), 3), TimeRange(0.011, 0.03)}},
        {"c", {TimeRange(1e17, 2e18), TimeRange(1e18, 1e19)}},
        {"d", {}},
    };
    (void)SourceAttribution::attribute(speakers, systemLevels, mixLevels, policy);
    (void)SourceAttribution::attribute(speakers, systemLevels, std::nullopt, policy);
    return 0;
}
