// The result of one speaker-separation run: who spoke when, and one centroid voice per speaker.
// A plain value, copied as a whole: any thread may use it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/SpeakerSegment.h"
#include "VoxwellCore/transcript/SpeakerSeparator.h"
#include "VoxwellCore/voices/VoiceVector.h"

namespace voxwell::core {

struct SpeakerSeparation {
    std::vector<SpeakerSegment> segments;
    /// One unit-length voice vector per speaker key.
    std::map<std::string, VoiceVector> centroids;
    SpeakerSeparator separator = SpeakerSeparator::unspecified;
};

}  // namespace voxwell::core
