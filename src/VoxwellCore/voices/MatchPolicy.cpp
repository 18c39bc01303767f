/*
 * Hands out copies of one policy built from the fields' default values.
 */
#include "VoxwellCore/voices/MatchPolicy.h"

namespace voxwell::core {

MatchPolicy MatchPolicy::defaultPolicy() {
    static const MatchPolicy policy;
    return policy;
}

}  // namespace voxwell::core
