// The language model in use: where it runs, its id, how many tokens it takes in all and what it
// can do. A plain value: any thread.
#pragma once

#include <cstdint>
#include <string>

#include "VoxwellCore/contracts/LanguageProviderKind.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct LanguageModelInfo {
    LanguageProviderKind kind = LanguageProviderKind::fake;
    std::string modelID;
    std::int64_t contextSize = 0;  // tokens for instructions, prompt and answer together
    bool supportsGuidedGeneration = false;
    bool supportsTools = false;

    friend bool operator==(const LanguageModelInfo& a, const LanguageModelInfo& b) {
        return a.kind == b.kind && sameText(a.modelID, b.modelID) && a.contextSize == b.contextSize &&
               a.supportsGuidedGeneration == b.supportsGuidedGeneration && a.supportsTools == b.supportsTools;
    }
};

}  // namespace voxwell::core
