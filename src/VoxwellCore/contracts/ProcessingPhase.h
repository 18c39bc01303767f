// Where a recording stands in processing: waiting in the queue, running, finished with what was
// found, or failed. A plain value: any thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "VoxwellCore/contracts/QueueReason.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

/// What processing found.
struct ProcessingOutcome {
    std::int64_t autoLabelled = 0;  // speakers named automatically
    std::int64_t suggested = 0;     // speakers with a suggested name
    std::int64_t unnamed = 0;
    bool noSpeech = false;

    friend bool operator==(const ProcessingOutcome&, const ProcessingOutcome&) = default;
};

namespace Phase {

struct Queued {
    QueueReason reason = QueueReason::waitingForTurn;
    friend bool operator==(const Queued&, const Queued&) = default;
};
struct Finished {
    ProcessingOutcome outcome;
    friend bool operator==(const Finished&, const Finished&) = default;
};
struct Failed {
    std::string message;
    friend bool operator==(const Failed& a, const Failed& b) { return sameText(a.message, b.message); }
};
struct Running {
    friend bool operator==(const Running&, const Running&) = default;
};

}  // namespace Phase

using ProcessingPhase = std::variant<Phase::Queued, Phase::Finished, Phase::Failed, Phase::Running>;

}  // namespace voxwell::core
