// The scores of one profile against one speaker, as a match trace records them, with their JSON
// form. A plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

/// How a trace and its evidence read: a required key that holds null, or a number its field cannot
/// hold (40.5 or 1e30 for an Int, 1e39 for a Float), is a value of the wrong type at that key.
inline constexpr JSONReadRules traceReadRules{NullRequired::typeMismatch, InexactInteger::mismatched};

struct ProfileEvidence {
    platform::Uuid profileID;
    /// Anchored top-K mean of the speaker's cosines to the profile's samples.
    float score = 0;
    /// Best cosine of the trusted samples that count for the speaker's channel.
    std::optional<float> trustedTop;
    /// Mean of the best K of those.
    std::optional<float> trustedScore;
    std::int64_t trustedCount = 0;
    /// Untrusted samples, and trusted samples of other channels.
    std::int64_t untrustedCount = 0;
    /// No trusted cosine counts: the profile can be proposed, never given automatically.
    bool askOnly = false;
    std::optional<float> negativeMax;
    /// A negative reached the score (with the slack): the profile is not offered.
    bool blocked = false;
    std::optional<float> cohortMax;
    std::optional<std::int64_t> otherChannelTrustedCount;
    // Group scoring: absent when it did not run for the profile (or found no winner).
    std::optional<float> autoScore;
    std::optional<std::int64_t> groupCount;
    std::optional<std::int64_t> groupSize;
    std::optional<std::int64_t> groupTrustedCount;
    std::optional<float> singletonBorrowShadow;
    std::optional<float> groupBestScore;
    std::optional<float> autoTrustedScore;
    std::optional<float> autoCentroidCosine;

    /// One object keyed by the field names, absent fields left out, floats as their shortest
    /// text. Throws EncodingError for a non-finite number, which could not be read back.
    mcp::JSONValue toJSON() const;
    /// Throws DecodingError naming the key; missing or null optional keys read as absent.
    static ProfileEvidence fromJSON(const mcp::JSONValue& value, const CodingPath& path = CodingPath::root());

    friend bool operator==(const ProfileEvidence&, const ProfileEvidence&) = default;
};

}  // namespace voxwell::core
