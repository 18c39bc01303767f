/*
 * Maps the processing steps to their titles and to the numbers they are stored as. Reading JSON
 * first demands an exact integer, then looks it up in the list of all steps, so a step missing
 * from that list could be written but not read back.
 */
#include "VoxwellCore/contracts/ProcessingStep.h"

#include <string>

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::optional<ProcessingStep> parseProcessingStep(std::int64_t number) {
    return caseWithRawValue(allProcessingSteps, number);
}

std::string_view title(ProcessingStep step) {
    switch (step) {
        case ProcessingStep::transcribing: return "Transcribing";
        case ProcessingStep::separating: return "Separating speakers";
        case ProcessingStep::matching: return "Matching saved voices";
    }
    return "";
}

std::string_view pastTitle(ProcessingStep step) {
    switch (step) {
        case ProcessingStep::transcribing: return "Transcribed";
        // These titles serve for both running and finished steps, so they are taken from the one
        // place that holds them.
        case ProcessingStep::separating:
        case ProcessingStep::matching: return title(step);
    }
    return "";
}

mcp::JSONValue toJSON(ProcessingStep step) { return mcp::JSONValue(rawValue(step)); }

ProcessingStep processingStepFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const auto number = value.exactIntValue();
    // The two failures stay distinct: a string is a type mismatch, while the number 4 is corrupt
    // data.
    if (!number) throw DecodingError::typeMismatch(at, "Int");
    if (const auto step = parseProcessingStep(*number)) return *step;
    throw DecodingError::dataCorrupted(at, "Cannot initialize ProcessingStep from invalid Int value " +
                                               std::to_string(*number));
}

}  // namespace voxwell::core
