// Attributes each speaker of a recording to the microphone, the system audio or both: the frames in
// which a speaker is heard are compared with the speech frames of the system stem, optionally gated
// by the mix. Pure functions except `levels` of a WAV file, which reads it; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/audio/SourceAttributionPolicy.h"
#include "VoxwellCore/audio/SpeakerSource.h"
#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/transcript/TimeRange.h"

namespace voxwell::core::SourceAttribution {

/// One level per frame in dBFS (never below −200), and the frame length that made them.
struct Levels {
    double frameSeconds = 0;
    std::vector<float> dbfs;

    Levels() = default;
    Levels(double frameSeconds, std::vector<float> dbfs) : frameSeconds(frameSeconds), dbfs(std::move(dbfs)) {}
    double duration() const { return frameSeconds * static_cast<double>(dbfs.size()); }

    friend bool operator==(const Levels&, const Levels&) = default;
};

/// The system stem's levels analysed once for every speaker.
struct Analysis {
    std::int64_t activeFrames = 0;
    bool silent = true;
    std::optional<float> reference;
    std::optional<float> threshold;
    /// Per frame, the latest frame at or before it that reaches the threshold, or −1.
    std::vector<std::int32_t> lastSystemSpeech;

    friend bool operator==(const Analysis&, const Analysis&) = default;
};

enum class Reason { silentStream, truncatedStem, shortSpeech, share, fewVoicedFrames, sparseVoiced };
std::string_view rawValue(Reason reason);
std::optional<Reason> parseReason(std::string_view text);
mcp::JSONValue toJSON(Reason reason);
/// Throws DecodingError unless the value is a string holding a raw text.
Reason reasonFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

struct Result {
    SpeakerSource source = SpeakerSource::mic;
    std::optional<float> share;  // system frames over voiced frames
    double cleanSeconds = 0;
    Reason reason = Reason::silentStream;
    std::int64_t spanFrames = 0;
    std::int64_t coveredFrames = 0;
    std::int64_t voicedFrames = 0;
    std::int64_t systemFrames = 0;
    bool gated = false;
    std::optional<float> voicedReference;
    std::optional<float> voicedThreshold;

    Result() = default;
    Result(SpeakerSource source, std::optional<float> share, double cleanSeconds, Reason reason)
        : source(source), share(share), cleanSeconds(cleanSeconds), reason(reason) {}
    /// Voiced over covered frames; none without a covered frame.
    std::optional<double> voicedShare() const;

    friend bool operator==(const Result&, const Result&) = default;
};

Levels levels(const std::vector<float>& samples, std::int64_t sampleRate, const SourceAttributionPolicy& policy);
/// The levels of a WAV file's first channel. Throws WAVFormatError or filesystem_error.
Levels levels(const std::filesystem::path& ofWAV, const SourceAttributionPolicy& policy);

Analysis analyse(const Levels& levels, const SourceAttributionPolicy& policy);

Result attribute(const std::vector<TimeRange>& spans, const Levels& levels, const Analysis& analysis,
                 const std::optional<Levels>& mix, const SourceAttributionPolicy& policy);
/// Every speaker attributed with one analysis of the system levels; the result has the same keys.
std::map<std::string, Result> attribute(const std::map<std::string, std::vector<TimeRange>>& speakers,
                                        const Levels& levels, const std::optional<Levels>& mix,
                                        const SourceAttributionPolicy& policy);

/// Whether the mix has the system levels' frame length (within 1e−9 s).
bool canGate(const Levels& levels, const std::optional<Levels>& with);

/// Two decimals, halves away from zero, in 32-bit arithmetic.
std::optional<float> rounded(std::optional<float> value);

}  // namespace voxwell::core::SourceAttribution
