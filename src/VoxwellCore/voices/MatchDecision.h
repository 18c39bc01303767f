// The outcome of identifying one speaker: a profile given automatically, a profile proposed, or
// unknown with a reason. Plain values: any thread.
#pragma once

#include <utility>
#include <variant>

#include "platform/Uuid.h"

namespace voxwell::core {

struct UnknownReason {
    /// The best score the speaker reached against any profile.
    struct LowScore {
        float best;
        friend bool operator==(const LowScore&, const LowScore&) = default;
    };
    struct NoVector {
        friend bool operator==(const NoVector&, const NoVector&) = default;
    };
    struct TooShort {
        friend bool operator==(const TooShort&, const TooShort&) = default;
    };
    struct NoEligibleProfiles {
        friend bool operator==(const NoEligibleProfiles&, const NoEligibleProfiles&) = default;
    };
    using Case = std::variant<LowScore, NoVector, TooShort, NoEligibleProfiles>;

    UnknownReason(LowScore reason) : value(reason) {}
    UnknownReason(NoVector reason) : value(reason) {}
    UnknownReason(TooShort reason) : value(reason) {}
    UnknownReason(NoEligibleProfiles reason) : value(reason) {}

    Case value;

    /// The same case with equal payloads (IEEE equality for the score).
    friend bool operator==(const UnknownReason&, const UnknownReason&) = default;
};

struct MatchDecision {
    struct AutoLabel {
        platform::Uuid profileID;
        float score;
        float margin;
        friend bool operator==(const AutoLabel&, const AutoLabel&) = default;
    };
    struct Ask {
        platform::Uuid profileID;
        float score;
        friend bool operator==(const Ask&, const Ask&) = default;
    };
    struct Unknown {
        UnknownReason reason;
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };
    using Case = std::variant<AutoLabel, Ask, Unknown>;

    MatchDecision(AutoLabel decision) : value(decision) {}
    MatchDecision(Ask decision) : value(decision) {}
    MatchDecision(Unknown decision) : value(std::move(decision)) {}

    Case value;

    friend bool operator==(const MatchDecision&, const MatchDecision&) = default;
};

}  // namespace voxwell::core
