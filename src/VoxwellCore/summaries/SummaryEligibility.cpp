/*
 * Judges a recording by its speech flag and then its word count: 24 words are tooShort, 25 are
 * eligible.
 */
#include "VoxwellCore/summaries/SummaryEligibility.h"

namespace voxwell::core {

SummaryEligibility evaluateSummaryEligibility(bool noSpeech, const SummaryInput& input) {
    if (noSpeech) return SummaryEligibility::noSpeech;
    if (input.wordCount() < minimumSummaryWords) return SummaryEligibility::tooShort;
    return SummaryEligibility::eligible;
}

}  // namespace voxwell::core
