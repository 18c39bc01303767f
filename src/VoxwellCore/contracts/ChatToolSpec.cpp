/*
 * Builds the tool descriptions once, on first use, and hands out references to them.
 * Function-local statics make that first call thread-safe and independent of the initialisation
 * order of other files.
 */
#include "VoxwellCore/contracts/ChatToolSpec.h"

namespace voxwell::core::ChatToolSpec {

const Parameter& Search::query() {
    static const Parameter parameter{"query", "A few words to look for, such as a name, a place or a topic."};
    return parameter;
}

const Parameter& Read::from() {
    static const Parameter parameter{"from", "Where to start, written m:ss, for example 12:05."};
    return parameter;
}

const Parameter& Read::to() {
    static const Parameter parameter{"to", "Where to stop, written m:ss, for example 14:30."};
    return parameter;
}

const std::vector<Tool>& tools() {
    // The list holds its own copies of the parameters, in the order the model is shown them.
    static const std::vector<Tool> offered{
        Tool{std::string(Search::name), std::string(Search::description), {Search::query()}},
        Tool{std::string(Read::name), std::string(Read::description), {Read::from(), Read::to()}},
    };
    return offered;
}

}  // namespace voxwell::core::ChatToolSpec
