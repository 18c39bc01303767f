/*
 * Names the capture channel and reads the hardware model through a replaceable reader function.
 */
#include "VoxwellCore/audio/CaptureChannel.h"

#include "platform/SystemControl.h"

namespace voxwell::core {

// The model is ignored, so even "unknown" gives "mac".
std::string CaptureChannel::channel(std::string_view) { return std::string(mac); }

const std::string& CaptureChannel::hardwareModel() {
    // Initialised on the first call only, so a failed read leaves "unknown" in place for the rest
    // of the process.
    static const std::string model =
        readHardwareModel([](std::string_view name) { return platform::sysctlString(name); });
    return model;
}

std::string CaptureChannel::current() { return channel(hardwareModel()); }

std::string CaptureChannel::readHardwareModel(const std::function<std::optional<std::string>(std::string_view)>& sysctl) {
    std::optional<std::string> model = sysctl("hw.model");
    if (!model || model->empty()) return "unknown";
    return *model;
}

}  // namespace voxwell::core
