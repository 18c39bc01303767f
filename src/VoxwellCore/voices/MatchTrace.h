// The record of how the matcher decided about one speaker: the outcome and its reason word, the
// scores, every scored profile's evidence, the cohort statistics, the thresholds in force and the
// speaker's channel, with its JSON form (versions 2 and 3). A plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/voices/ProfileEvidence.h"
#include "VoxwellCore/voices/TraceKind.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct MatchTrace {
    /// Group scoring off: no evidence carries the eight group fields.
    static constexpr std::int64_t channelsVersion = 2;
    /// Group scoring on.
    static constexpr std::int64_t groupsVersion = 3;
    static constexpr std::int64_t currentVersion = 3;

    std::int64_t version = currentVersion;
    /// The speaker key.
    std::string key;
    double cleanSeconds = 0;
    TraceKind kind = TraceKind::unknown;
    /// The profile given or proposed; absent for "unknown".
    std::optional<platform::Uuid> profileID;
    std::string reason;
    std::optional<float> score;
    std::optional<float> runnerUp;
    std::optional<float> margin;
    /// By score descending, then profile id text ascending.
    std::vector<ProfileEvidence> profiles;
    std::int64_t cohortSize = 0;
    std::optional<float> cohortTopMean;
    std::optional<float> cohortTopStd;
    float autoLabelMin = 0;
    float autoLabelMargin = 0;
    float askMin = 0;
    std::optional<std::string> probeChannel;
    // Set by a caller after matching; the matcher leaves them absent.
    std::optional<std::string> speakerSource;
    std::optional<float> systemShare;

    /// One object keyed by the field names, absent fields left out (never null), floats as their
    /// shortest text, UUIDs in upper case. Throws EncodingError for a non-finite number (a
    /// caller's cleanSeconds or systemShare), which would be written as an unreadable null.
    mcp::JSONValue toJSON() const;
    /// Throws DecodingError naming the key: keyNotFound, typeMismatch, or dataCorrupted for an
    /// unknown kind, a malformed UUID or an Int out of range. Any version reads; other keys are
    /// ignored; missing or null optional keys read as absent.
    static MatchTrace fromJSON(const mcp::JSONValue& value, const CodingPath& path = CodingPath::root());

    /// Field by field: texts as canonically equivalent, numbers by IEEE equality.
    friend bool operator==(const MatchTrace& a, const MatchTrace& b);
};

}  // namespace voxwell::core
