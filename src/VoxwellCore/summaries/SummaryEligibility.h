// Whether a recording is worth summarising: it has speech and enough words. A plain value, any thread.
#pragma once

#include <cstdint>

#include "VoxwellCore/summaries/SummaryInput.h"

namespace voxwell::core {

enum class SummaryEligibility { eligible, noSpeech, tooShort };

inline constexpr std::int64_t minimumSummaryWords = 25;

/// noSpeech wins without looking at the input; then fewer than 25 words are too short.
SummaryEligibility evaluateSummaryEligibility(bool noSpeech, const SummaryInput& input);
inline bool isEligible(SummaryEligibility eligibility) { return eligibility == SummaryEligibility::eligible; }

}  // namespace voxwell::core
