// The settings of the echo canceller: filter, block and hop lengths, delay search, regularisation
// and the thresholds that decide which blocks subtract. A plain value: any thread.
#pragma once

namespace voxwell::core {

struct EchoCancellerPolicy {
    double filterSeconds = 0.128;
    double blockSeconds = 4.0;
    double hopSeconds = 2.0;
    double maxDelaySeconds = 0.75;
    double leadSeconds = 0.02;
    double regularisation = 0.0001;
    double referenceFloorDB = -60;
    double minPeakCorrelation = 0.1;
    double minEchoShare = 0.1;
    double neighbourSeconds = 15;

    /// The shared default settings, built once.
    static const EchoCancellerPolicy& defaultPolicy() {
        static const EchoCancellerPolicy policy;
        return policy;
    }

    friend bool operator==(const EchoCancellerPolicy&, const EchoCancellerPolicy&) = default;
};

}  // namespace voxwell::core
