// The platform audio session's error codes that the capture service knows, what each means for
// always-on capture, and their readable four-character form. Pure functions: any thread.
#pragma once

#include <cstdint>
#include <string>

#include "VoxwellCore/contracts/AlwaysOnFailure.h"

namespace voxwell::core::AudioSessionErrorTable {

// A four-character code is the big-endian value of its four ASCII bytes.
inline constexpr std::int64_t cannotInterruptOthers = 560557684;  // "!int"
inline constexpr std::int64_t cannotStartRecording = 561145187;   // "!rec"
inline constexpr std::int64_t insufficientPriority = 561017449;   // "!pri"
inline constexpr std::int64_t siriIsRecording = 1936290409;       // "siri"
inline constexpr std::int64_t badParam = -50;
inline constexpr std::int64_t incompatibleCategory = 560161140;  // "!cat"

/// What a code means for starting capture; an unknown code is `other` with "OSStatus " and its
/// four-character form.
AlwaysOnFailure failure(std::int64_t code);

/// The codes with which the session refuses the requested category or mixing option.
bool isCategoryRefusal(std::int64_t code);

/// The four characters of a 32-bit code when all are printable ASCII; else the decimal number.
std::string fourCC(std::int64_t code);

}  // namespace voxwell::core::AudioSessionErrorTable
