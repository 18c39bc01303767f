// Every user-facing text of the processing step rows, and each step's share of the overall
// fraction. Pure functions over constants: any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/contracts/ProcessingStep.h"
#include "VoxwellCore/contracts/StepState.h"

namespace voxwell::core::ProcessingCopy {

/// Each step's share of the overall fraction; the shares add up to 1.
const std::map<ProcessingStep, double>& weights();

/// The subtitle of one step row.
std::string subtitle(ProcessingStep step, const StepState& state, std::optional<std::int64_t> voicesFound,
                     const std::vector<std::string>& comparedWith);

/// " · 46%" for 0.456: the percent rounded, halves away from zero. No fraction, or one that has no
/// whole percent (not finite, or beyond the 64-bit range), gives the empty text.
std::string percentSuffix(std::optional<double> fraction);

/// "A", "A and B", "A, B and C"; the empty text for no names.
std::string list(const std::vector<std::string>& names);

}  // namespace voxwell::core::ProcessingCopy
