// One saved voice profile offered to the matcher: its samples with a trust flag and a channel
// each, its negatives, the model key its samples were made under, and the ids and times of its
// samples for group scoring. Fixed after construction; a plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Uuid.h"

namespace voxwell::core {

class ProfileCandidate {
public:
    using Channels = std::vector<std::optional<std::string>>;

    /// Every per-sample list (trusted, channels, and sampleIDs and addedAtMillis when present)
    /// must have one entry per sample: a list of another length throws std::invalid_argument, as
    /// the matcher indexes them by sample. Absent channels give every sample an absent channel.
    ProfileCandidate(platform::Uuid id, std::string name, std::vector<VoiceVector> samples, std::vector<bool> trusted,
                     std::optional<Channels> channels, std::vector<VoiceVector> negatives, std::string modelKey,
                     bool autoLabel, bool needsResample, std::optional<std::vector<platform::Uuid>> sampleIDs,
                     std::optional<std::vector<std::int64_t>> addedAtMillis);
    /// Every sample trusted, no negatives.
    ProfileCandidate(platform::Uuid id, std::string name, std::vector<VoiceVector> samples,
                     std::optional<Channels> channels, std::string modelKey, bool autoLabel, bool needsResample,
                     std::optional<std::vector<platform::Uuid>> sampleIDs,
                     std::optional<std::vector<std::int64_t>> addedAtMillis);

    const platform::Uuid& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::vector<VoiceVector>& samples() const { return samples_; }
    const std::vector<bool>& trusted() const { return trusted_; }
    const Channels& channels() const { return channels_; }
    const std::vector<VoiceVector>& negatives() const { return negatives_; }
    /// The key of the embedding model the samples were made under.
    const std::string& modelKey() const { return modelKey_; }
    bool autoLabel() const { return autoLabel_; }
    /// A profile that needs resampling takes no part in matching.
    bool needsResample() const { return needsResample_; }
    const std::optional<std::vector<platform::Uuid>>& sampleIDs() const { return sampleIDs_; }
    /// Milliseconds since 1970 when each sample was added.
    const std::optional<std::vector<std::int64_t>>& addedAtMillis() const { return addedAtMillis_; }

    /// Field by field; texts as canonically equivalent.
    friend bool operator==(const ProfileCandidate& a, const ProfileCandidate& b);

private:
    // Both public forms in one place: absent trust flags trust every sample.
    struct Fields {
        platform::Uuid id;
        std::string name;
        std::vector<VoiceVector> samples;
        std::optional<std::vector<bool>> trusted;
        std::optional<Channels> channels;
        std::vector<VoiceVector> negatives;
        std::string modelKey;
        bool autoLabel;
        bool needsResample;
        std::optional<std::vector<platform::Uuid>> sampleIDs;
        std::optional<std::vector<std::int64_t>> addedAtMillis;
    };
    explicit ProfileCandidate(Fields fields);
    void checkLengths() const;

    platform::Uuid id_;
    std::string name_;
    std::vector<VoiceVector> samples_;
    std::vector<bool> trusted_;
    Channels channels_;
    std::vector<VoiceVector> negatives_;
    std::string modelKey_;
    bool autoLabel_;
    bool needsResample_;
    std::optional<std::vector<platform::Uuid>> sampleIDs_;
    std::optional<std::vector<std::int64_t>> addedAtMillis_;
};

}  // namespace voxwell::core
