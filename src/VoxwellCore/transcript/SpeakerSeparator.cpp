/*
 * Gives each separator its text and finds a separator by that text. The parser asks rawValue for
 * each listed value, so a new enumerator needs both a switch case and a place in the loop's list.
 */
#include "VoxwellCore/transcript/SpeakerSeparator.h"

namespace voxwell::core {

std::string_view rawValue(SpeakerSeparator separator) {
    switch (separator) {
        case SpeakerSeparator::nemotron3: return "nemotron3";
        case SpeakerSeparator::communityOne: return "communityOne";
        case SpeakerSeparator::unspecified: return "unspecified";
    }
    return "unspecified";
}

std::optional<SpeakerSeparator> parseSpeakerSeparator(std::string_view text) {
    for (auto separator : {SpeakerSeparator::nemotron3, SpeakerSeparator::communityOne,
                           SpeakerSeparator::unspecified}) {
        if (rawValue(separator) == text) return separator;
    }
    return std::nullopt;
}

}  // namespace voxwell::core
