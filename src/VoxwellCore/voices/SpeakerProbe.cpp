/*
 * Compares two probes field by field, the rejected profiles as sets; a NaN cleanSeconds makes a
 * probe unequal even to itself.
 */
#include "VoxwellCore/voices/SpeakerProbe.h"

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

bool operator==(const SpeakerProbe& a, const SpeakerProbe& b) {
    return sameText(a.key, b.key) && a.vector == b.vector && a.cleanSeconds == b.cleanSeconds &&
           a.rejectedProfileIDs == b.rejectedProfileIDs && sameOptionalText(a.channel, b.channel) &&
           a.askOnly == b.askOnly;
}

}  // namespace voxwell::core
