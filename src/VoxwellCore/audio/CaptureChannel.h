// The capture channel vocabulary ("iphone", "ipad", "mac") that voice matching compares as opaque
// texts, and this machine's hardware model, read once per process. Any thread; the first use
// from several threads at once still reads the model once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core::CaptureChannel {

inline constexpr std::string_view iphone = "iphone";
inline constexpr std::string_view ipad = "ipad";
inline constexpr std::string_view mac = "mac";

/// The channel of a hardware model: "mac" for every model here, so stored channel texts keep
/// matching those written by the desktop app.
std::string channel(std::string_view hardwareModel);
/// This machine's model name, or "unknown".
const std::string& hardwareModel();
/// channel(hardwareModel()).
std::string current();

/// The model name through `sysctl` (a reader of text-valued system controls): "unknown" when it
/// gives nothing or an empty text.
std::string readHardwareModel(const std::function<std::optional<std::string>(std::string_view)>& sysctl);

}  // namespace voxwell::core::CaptureChannel
