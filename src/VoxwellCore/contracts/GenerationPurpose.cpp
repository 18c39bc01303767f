/*
 * Converts purposes to texts and back. The two directions draw on separate lists: the switch here
 * and allGenerationPurposes in the header.
 */
#include "VoxwellCore/contracts/GenerationPurpose.h"

#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

std::string_view rawValue(GenerationPurpose purpose) {
    switch (purpose) {
        case GenerationPurpose::notes: return "notes";
        case GenerationPurpose::combine: return "combine";
        case GenerationPurpose::draft: return "draft";
        case GenerationPurpose::labelledText: return "labelledText";
        case GenerationPurpose::title: return "title";
        case GenerationPurpose::other: return "other";
    }
    return "other";
}

std::optional<GenerationPurpose> parseGenerationPurpose(std::string_view text) {
    // Only purposes in that array can be found, so a new one must be added there too.
    return caseWithRawValue(allGenerationPurposes, text);
}

}  // namespace voxwell::core
