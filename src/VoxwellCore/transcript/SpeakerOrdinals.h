// Numbers the speaker labels of a transcript 1, 2, 3, ... in the order they first speak, the
// placeholder labels (U1, U12, ...) after all others. Pure functions: any thread may call them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/transcript/Turn.h"
#include "platform/Unicode.h"

namespace voxwell::core::SpeakerOrdinals {

/// Labels compare as canonically equivalent texts, so any spelling of a label finds its number.
using Ordinals = std::map<std::string, std::int64_t, platform::NFCLess>;

/// A "U" followed by one or more ASCII digits, nothing else.
bool isPlaceholderLabel(std::string_view label);

/// Each turn's label is its effective speaker key; turns without one are skipped.
Ordinals ordinals(const std::vector<Turn>& turns);

}  // namespace voxwell::core::SpeakerOrdinals
