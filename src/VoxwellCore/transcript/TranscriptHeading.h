// The heading line of a recording and the placeholder of its title field.
// Pure functions: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core::TranscriptHeading {

/// "<title to show> · <date>" when the recording has a custom or an automatic title, else the date.
std::string text(const std::optional<std::string>& customTitle, const std::optional<std::string>& automaticTitle,
                 std::string_view titleToShow, std::string_view dateText);

std::string placeholder(const std::optional<std::string>& automaticTitle);

}  // namespace voxwell::core::TranscriptHeading
