// One generation call of a language model: what it is for, its standing instructions, the material
// to answer and how the answer is sampled. A plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VoxwellCore/contracts/GenerationPurpose.h"
#include "VoxwellCore/contracts/GenerationSampling.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct GenerationRequest {
    GenerationPurpose purpose = GenerationPurpose::other;
    std::string instructions;
    std::string prompt;
    std::optional<std::int64_t> maxResponseTokens;
    std::optional<double> temperature;
    GenerationSampling sampling = Sampling::Greedy{};

    friend bool operator==(const GenerationRequest& a, const GenerationRequest& b) {
        return a.purpose == b.purpose && sameText(a.instructions, b.instructions) && sameText(a.prompt, b.prompt) &&
               a.maxResponseTokens == b.maxResponseTokens && a.temperature == b.temperature &&
               a.sampling == b.sampling;
    }
};

}  // namespace voxwell::core
