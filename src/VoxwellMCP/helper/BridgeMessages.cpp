/*
 * Sets a run-time value, a confirmation code or an HTTP status, between two fixed halves of a
 * sentence. Callers get a finished string; the code is inserted exactly as given, so its grouping
 * into digits is the caller's job.
 */
#include "VoxwellMCP/helper/BridgeMessages.h"

namespace voxwell::mcp::BridgeMessages {
namespace {

std::string around(std::string_view before, std::string_view middle, std::string_view after) {
    std::string text;
    text.reserve(before.size() + middle.size() + after.size());
    text.append(before).append(middle).append(after);
    return text;
}

}  // namespace

std::string permissionNeeded(std::string_view code) {
    return around(
        "Voxwell needs your permission before Claude can read transcripts. In Voxwell, check that the "
        "code is ",
        code, " and click Allow, then ask again.");
}

std::string stillWaiting(std::string_view code) {
    return around("Voxwell is still waiting for your permission. In Voxwell, check that the code is ", code,
                  " and click Allow (the request is also in Settings → Claude), then ask again.");
}

std::string askingAgain(std::string_view code) {
    return around(
        "This Claude app isn't allowed in Voxwell now (it may have been removed there), so Voxwell is "
        "asking again. In Voxwell, check that the code is ",
        code, " and click Allow, then ask again.");
}

// The status is printed in decimal, so 503 reads "(HTTP 503)". The string from std::to_string
// lives until the whole call has finished, so the view of it stays valid while the text is copied.
std::string httpErrorText(int status) {
    return around("Voxwell returned an error (HTTP ", std::to_string(status),
                  "). Try again; if it keeps happening, turn Settings → Claude off and on in Voxwell.");
}

}  // namespace voxwell::mcp::BridgeMessages
