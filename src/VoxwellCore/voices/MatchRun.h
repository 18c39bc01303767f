// The result of one match run: a decision and a trace for every distinct speaker key, both keyed
// by that key (canonically equivalent keys are one key). A plain value: any thread.
#pragma once

#include <map>
#include <string>

#include "VoxwellCore/voices/MatchDecision.h"
#include "VoxwellCore/voices/MatchTrace.h"
#include "platform/Unicode.h"

namespace voxwell::core {

struct MatchRun {
    std::map<std::string, MatchDecision, platform::NFCLess> decisions;
    std::map<std::string, MatchTrace, platform::NFCLess> traces;

    /// Both maps equal: the same keys (as texts) with equal values.
    friend bool operator==(const MatchRun& a, const MatchRun& b);
};

}  // namespace voxwell::core
