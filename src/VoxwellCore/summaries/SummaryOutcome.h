// How a summary run ended: a ready draft with the method that made it and whether part of the
// transcript was left out, or a decline with its reason. What the summariser hands the app, which
// stores it through RecordingSummary::from. A plain value, any thread.
#pragma once

#include <variant>

#include "VoxwellCore/summaries/RecordingSummary.h"
#include "VoxwellCore/summaries/SummaryDraftValue.h"

namespace voxwell::core {

struct SummaryOutcome {
    struct Ready {
        SummaryDraftValue draft;
        RecordingSummary::Method method = RecordingSummary::Method::structured;
        bool partial = false;

        friend bool operator==(const Ready&, const Ready&) = default;
    };
    struct Declined {
        RecordingSummary::DeclineReason reason = RecordingSummary::DeclineReason::refused;
        RecordingSummary::Method method = RecordingSummary::Method::structured;

        friend bool operator==(const Declined&, const Declined&) = default;
    };

    std::variant<Ready, Declined> value;

    static SummaryOutcome ready(SummaryDraftValue draft, RecordingSummary::Method method, bool partial) {
        return SummaryOutcome{Ready{std::move(draft), method, partial}};
    }
    static SummaryOutcome declined(RecordingSummary::DeclineReason reason, RecordingSummary::Method method) {
        return SummaryOutcome{Declined{reason, method}};
    }

    /// The same case with equal payloads; `partial` counts.
    friend bool operator==(const SummaryOutcome&, const SummaryOutcome&) = default;
};

}  // namespace voxwell::core
