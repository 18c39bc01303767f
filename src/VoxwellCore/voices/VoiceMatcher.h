// Matching the speakers of a recording against saved voice profiles: the scores of a profile for
// a speaker, and the top-K mean every score is made of. Pure functions of their arguments: any
// thread, any number of calls at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace voxwell::core::VoiceMatcher {

/// The mean of the best trusted score and the best topK - 1 of all the others (the other trusted
/// ones and the untrusted ones alike); without trusted scores, the mean of the best topK untrusted
/// ones. A topK below 2 counts as 1. Nothing when both lists are empty. NaN scores sort last.
std::optional<float> pairScore(std::span<const float> trusted, std::span<const float> untrusted, std::int64_t topK);

}  // namespace voxwell::core::VoiceMatcher
