/*
 * Joins a shown title and a date into one heading line, and words the hint for the title field.
 */
#include "VoxwellCore/transcript/TranscriptHeading.h"

namespace voxwell::core::TranscriptHeading {

std::string text(const std::optional<std::string>& customTitle, const std::optional<std::string>& automaticTitle,
                 std::string_view titleToShow, std::string_view dateText) {
    // Only presence counts: an empty title still gives the two-part line, and the text printed is
    // titleToShow.
    if (!customTitle && !automaticTitle) return std::string(dateText);
    std::string line(titleToShow);
    line += " \u00B7 ";
    line += dateText;
    return line;
}

std::string placeholder(const std::optional<std::string>& automaticTitle) {
    return automaticTitle ? "Leave it empty to use the automatic title" : "Leave it empty to show the date";
}

}  // namespace voxwell::core::TranscriptHeading
