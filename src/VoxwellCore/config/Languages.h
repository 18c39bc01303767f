// The English display names of the transcription languages the app offers, by ISO 639-1 code.
// Constant data: any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace voxwell::core::Languages {

/// Ordered by English name.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 25> all{{
    {"bg", "Bulgarian"}, {"hr", "Croatian"},  {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},   {"et", "Estonian"},  {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},     {"hu", "Hungarian"}, {"it", "Italian"},    {"lv", "Latvian"},    {"lt", "Lithuanian"},
    {"mt", "Maltese"},   {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"}, {"es", "Spanish"},    {"sv", "Swedish"},    {"uk", "Ukrainian"},
}};

/// "Auto" for no code (the automatic choice); the name of a listed code (exact, case-sensitive);
/// any other code as its own name.
std::string name(std::optional<std::string_view> code);

}  // namespace voxwell::core::Languages
