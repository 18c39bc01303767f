/*
 * Builds one default-initialised configuration on first use and shares it.
 */
#include "VoxwellCore/transcript/AlignmentConfig.h"

namespace voxwell::core {

const AlignmentConfig& AlignmentConfig::defaultConfig() {
    static const AlignmentConfig value{};
    return value;
}

}  // namespace voxwell::core
