/*
 * Converts a preparation stage to its raw text and back, bare or as JSON. Reading goes through the
 * list of all stages, so a new stage needs an entry there as well as a text here.
 */
#include "VoxwellCore/contracts/PrepareStage.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(PrepareStage stage) {
    switch (stage) {
        case PrepareStage::diarizer: return "diarizer";
        case PrepareStage::nemotron: return "nemotron";
        case PrepareStage::asr: return "asr";
        case PrepareStage::warmup: return "warmup";
    }
    // Reached only by a value outside the enumeration; each named stage returns above.
    return "warmup";
}

std::optional<PrepareStage> parsePrepareStage(std::string_view text) {
    return caseWithRawValue(allPrepareStages, text);
}

mcp::JSONValue toJSON(PrepareStage stage) { return mcp::JSONValue(rawValue(stage)); }

PrepareStage prepareStageFromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "PrepareStage", &parsePrepareStage);
}

}  // namespace voxwell::core
