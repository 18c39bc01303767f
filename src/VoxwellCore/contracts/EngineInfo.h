// The speech engine in use: which engine, its speech-recognition model (shown name and id) and
// the speaker-embedding model its voice vectors belong to. A plain value: any thread.
#pragma once

#include <string>

#include "VoxwellCore/contracts/EngineKind.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellCore/voices/EmbeddingModelID.h"

namespace voxwell::core {

struct EngineInfo {
    EngineKind kind = EngineKind::fake;
    std::string asrDisplayName;  // shown for the speech-recognition model
    std::string asrModelID;
    EmbeddingModelID embeddingModel;

    friend bool operator==(const EngineInfo& a, const EngineInfo& b) {
        return a.kind == b.kind && sameText(a.asrDisplayName, b.asrDisplayName) &&
               sameText(a.asrModelID, b.asrModelID) && a.embeddingModel == b.embeddingModel;
    }
};

}  // namespace voxwell::core
