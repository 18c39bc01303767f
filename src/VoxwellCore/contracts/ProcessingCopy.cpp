/*
 * Builds the texts of the processing rows from a step, its state and the results passed in. The
 * subtitle is chosen by state and step, and calls the percent and name-list helpers for its
 * variable parts. Nothing is kept between calls except the constant table of shares.
 */
#include "VoxwellCore/contracts/ProcessingCopy.h"

#include <cmath>
#include <variant>

namespace voxwell::core::ProcessingCopy {

const std::map<ProcessingStep, double>& weights() {
    static const std::map<ProcessingStep, double> shares{
        {ProcessingStep::transcribing, 0.45},
        {ProcessingStep::separating, 0.45},
        {ProcessingStep::matching, 0.10},
    };
    return shares;
}

std::string percentSuffix(std::optional<double> fraction) {
    if (!fraction) return {};
    // NaN fails both comparisons below, so the negated test catches it too. The upper bound is
    // excluded because 2^63 is one more than the largest int64.
    const double percent = *fraction * 100.0;
    // llround has no defined result outside the int64 range (NaN included): no percent text then.
    if (!(percent >= -9223372036854775808.0 && percent < 9223372036854775808.0)) return {};
    return " \u00b7 " + std::to_string(std::llround(percent)) + "%";
}

std::string list(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string text = names.front();
    for (std::size_t i = 1; i < names.size(); ++i) {
        // The last name gets " and ", earlier ones a comma: with three names, i = 1 adds ", " and
        // i = 2 adds " and ".
        text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

namespace {

std::string voicesFoundText(std::optional<std::int64_t> voicesFound) {
    if (!voicesFound) return "Done";
    if (*voicesFound == 0) return "No speech found";
    if (*voicesFound == 1) return "1 voice found";
    return std::to_string(*voicesFound) + " voices found";
}

}  // namespace

std::string subtitle(ProcessingStep step, const StepState& state, std::optional<std::int64_t> voicesFound,
                     const std::vector<std::string>& comparedWith) {
    // A skipped row shows its own reason whatever the step, so this comes before the switch.
    if (const auto* skipped = std::get_if<Step::Skipped>(&state)) return skipped->reason;
    const auto* active = std::get_if<Step::Active>(&state);
    switch (step) {
        case ProcessingStep::transcribing:
            return active ? "Turning speech into text" + percentSuffix(active->fraction) : "Parakeet, on device";
        case ProcessingStep::separating:
            if (active) return "Listening for different voices" + percentSuffix(active->fraction);
            if (std::holds_alternative<Step::Waiting>(state)) return "Finds who spoke when";
            // Neither active nor waiting: the count is shown, or "Done" when there is none.
            return voicesFoundText(voicesFound);
        case ProcessingStep::matching:
            // Apart from skipping, the state plays no part here; only the names decide.
            return comparedWith.empty() ? "No saved voices yet" : "Compared with " + list(comparedWith);
    }
    return {};
}

}  // namespace voxwell::core::ProcessingCopy
