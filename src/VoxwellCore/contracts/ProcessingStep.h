// The three steps a finished recording goes through, numbered, ordered and stored by their number,
// with their titles. Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class ProcessingStep : std::int64_t { transcribing = 1, separating = 2, matching = 3 };

inline constexpr std::array<ProcessingStep, 3> allProcessingSteps = {
    ProcessingStep::transcribing, ProcessingStep::separating, ProcessingStep::matching};

inline std::int64_t rawValue(ProcessingStep step) { return static_cast<std::int64_t>(step); }
/// 1, 2 or 3; every other number gives no value.
std::optional<ProcessingStep> parseProcessingStep(std::int64_t number);

/// "Transcribing", "Separating speakers", "Matching saved voices".
std::string_view title(ProcessingStep step);
/// The title once the step is over: "Transcribed"; the other two keep their title.
std::string_view pastTitle(ProcessingStep step);

mcp::JSONValue toJSON(ProcessingStep step);
/// Throws DecodingError unless the value is one of the three numbers.
ProcessingStep processingStepFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
