// How dictation recordings are named. A constant: any thread.
#pragma once

#include <string_view>

namespace voxwell::core::DictationFiles {

/// The file-name prefix of every dictation recording.
inline constexpr std::string_view prefix = "dictation-";

}  // namespace voxwell::core::DictationFiles
