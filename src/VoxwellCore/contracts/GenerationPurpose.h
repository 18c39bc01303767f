// Why a language-model call is made; a provider may use it to choose a model per purpose.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace voxwell::core {

enum class GenerationPurpose { notes, combine, draft, labelledText, title, other };

inline constexpr std::array<GenerationPurpose, 6> allGenerationPurposes = {
    GenerationPurpose::notes, GenerationPurpose::combine, GenerationPurpose::draft,
    GenerationPurpose::labelledText, GenerationPurpose::title, GenerationPurpose::other};

std::string_view rawValue(GenerationPurpose purpose);
/// Exact, case-sensitive; any other text gives no value.
std::optional<GenerationPurpose> parseGenerationPurpose(std::string_view text);

}  // namespace voxwell::core
