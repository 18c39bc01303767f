// The answer of one generation call; when the answer started repeating itself it holds only the
// part kept before the repetition, and names the kind found. A plain value: any thread.
#pragma once

#include <optional>
#include <string>

#include "VoxwellCore/summaries/RepetitionGuard.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct GenerationResult {
    std::string text;
    std::optional<RepetitionGuard::Kind> repetition;

    bool hasRepetition() const noexcept { return repetition.has_value(); }

    friend bool operator==(const GenerationResult& a, const GenerationResult& b) {
        return sameText(a.text, b.text) && a.repetition == b.repetition;
    }
};

}  // namespace voxwell::core
