// The one setting of sample grouping: the least average linkage at which two clusters merge.
// A plain value: any thread; the default is built once, safely under concurrent first use.
#pragma once

namespace voxwell::core {

struct SampleGroupPolicy {
    /// Compared after quantising (SampleGrouping::q): 0.65f quantises to 6500.
    float joinCosine = 0.65f;

    /// The standard policy (`default` is a C++ keyword), a copy of the one built on first use.
    static SampleGroupPolicy defaultPolicy() {
        static const SampleGroupPolicy policy;
        return policy;
    }

    friend bool operator==(const SampleGroupPolicy&, const SampleGroupPolicy&) = default;
};

}  // namespace voxwell::core
