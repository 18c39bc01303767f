/*
 * Two public constructors pack their arguments into Fields and delegate to one private
 * constructor, which fills in the absent lists, moves the values into the members and then checks
 * the lengths. A profile with a per-sample list of the wrong length therefore cannot be built by
 * either route. Equality goes field by field and compares texts through the ValueIdentity helpers
 * instead of by their bytes.
 */
#include "VoxwellCore/voices/ProfileCandidate.h"

#include <stdexcept>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

namespace {

// The message names the list and both counts: two flags for three samples give "ProfileCandidate:
// trusted has 2 entries for 3 samples".
void requireOnePerSample(std::size_t count, std::size_t samples, const char* list) {
    if (count != samples) {
        throw std::invalid_argument(std::string("ProfileCandidate: ") + list + " has " + std::to_string(count) +
                                    " entries for " + std::to_string(samples) + " samples");
    }
}

}  // namespace

// The flags become a present optional here, so an empty list is not taken as "trust all": with one
// or more samples it fails the length check.
ProfileCandidate::ProfileCandidate(platform::Uuid id, std::string name, std::vector<VoiceVector> samples,
                                   std::vector<bool> trusted, std::optional<Channels> channels,
                                   std::vector<VoiceVector> negatives, std::string modelKey, bool autoLabel,
                                   bool needsResample, std::optional<std::vector<platform::Uuid>> sampleIDs,
                                   std::optional<std::vector<std::int64_t>> addedAtMillis)
    : ProfileCandidate(Fields{id, std::move(name), std::move(samples), std::move(trusted), std::move(channels),
                              std::move(negatives), std::move(modelKey), autoLabel, needsResample,
                              std::move(sampleIDs), std::move(addedAtMillis)}) {}

// The nullopt in the place of the flags makes the private constructor trust each sample.
ProfileCandidate::ProfileCandidate(platform::Uuid id, std::string name, std::vector<VoiceVector> samples,
                                   std::optional<Channels> channels, std::string modelKey, bool autoLabel,
                                   bool needsResample, std::optional<std::vector<platform::Uuid>> sampleIDs,
                                   std::optional<std::vector<std::int64_t>> addedAtMillis)
    : ProfileCandidate(Fields{id, std::move(name), std::move(samples), std::nullopt, std::move(channels), {},
                              std::move(modelKey), autoLabel, needsResample, std::move(sampleIDs),
                              std::move(addedAtMillis)}) {}

// Members are initialised in the order the class declares them. samples_ must stay declared before
// trusted_ and channels_, because their defaults take their length from samples_.size(), and
// fields.samples has been moved from by then.
ProfileCandidate::ProfileCandidate(Fields fields)
    : id_(fields.id),
      name_(std::move(fields.name)),
      samples_(std::move(fields.samples)),
      trusted_(fields.trusted ? std::move(*fields.trusted) : std::vector<bool>(samples_.size(), true)),
      channels_(fields.channels ? std::move(*fields.channels) : Channels(samples_.size())),
      negatives_(std::move(fields.negatives)),
      modelKey_(std::move(fields.modelKey)),
      autoLabel_(fields.autoLabel),
      needsResample_(fields.needsResample),
      sampleIDs_(std::move(fields.sampleIDs)),
      addedAtMillis_(std::move(fields.addedAtMillis)) {
    // The check reads the members, not fields, whose contents have been moved out.
    checkLengths();
}

// The negatives are left out because they are not matched to samples one by one and may be of any
// number.
void ProfileCandidate::checkLengths() const {
    requireOnePerSample(trusted_.size(), samples_.size(), "trusted");
    requireOnePerSample(channels_.size(), samples_.size(), "channels");
    if (sampleIDs_) requireOnePerSample(sampleIDs_->size(), samples_.size(), "sampleIDs");
    if (addedAtMillis_) requireOnePerSample(addedAtMillis_->size(), samples_.size(), "addedAtMillis");
}

bool operator==(const ProfileCandidate& a, const ProfileCandidate& b) {
    // The sizes must agree first, since the loop indexes both lists by the length of a's.
    if (a.channels_.size() != b.channels_.size()) return false;
    for (std::size_t i = 0; i < a.channels_.size(); ++i) {
        // A plain comparison of the two vectors would compare the channel texts byte by byte,
        // hence the loop.
        if (!sameOptionalText(a.channels_[i], b.channels_[i])) return false;
    }
    return a.id_ == b.id_ && sameText(a.name_, b.name_) && a.samples_ == b.samples_ && a.trusted_ == b.trusted_ &&
           a.negatives_ == b.negatives_ && sameText(a.modelKey_, b.modelKey_) && a.autoLabel_ == b.autoLabel_ &&
           a.needsResample_ == b.needsResample_ && a.sampleIDs_ == b.sampleIDs_ &&
           a.addedAtMillis_ == b.addedAtMillis_;
}

}  // namespace voxwell::core
