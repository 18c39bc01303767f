// The state of one processing step: running (with the fraction done when known), skipped with the
// reason shown to the user, waiting or done. A plain value: any thread.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

namespace Step {

struct Active {
    std::optional<double> fraction;  // 0 to 1, when known
    friend bool operator==(const Active&, const Active&) = default;
};
struct Skipped {
    std::string reason;  // shown as the step's subtitle
    friend bool operator==(const Skipped& a, const Skipped& b) { return sameText(a.reason, b.reason); }
};
struct Waiting {
    friend bool operator==(const Waiting&, const Waiting&) = default;
};
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};

}  // namespace Step

using StepState = std::variant<Step::Active, Step::Skipped, Step::Waiting, Step::Done>;

}  // namespace voxwell::core
