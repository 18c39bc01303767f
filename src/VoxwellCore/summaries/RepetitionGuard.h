// Detects an answer of a language model that has started repeating itself, and says where the
// useful part ends. A guard is an immutable value: any thread.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::core {

class RepetitionGuard {
public:
    /// Which check found the repetition.
    enum class Kind { sentence, run };
};

inline std::string_view rawValue(RepetitionGuard::Kind kind) {
    switch (kind) {
        case RepetitionGuard::Kind::sentence: return "sentence";
        case RepetitionGuard::Kind::run: return "run";
    }
    return {};
}

inline std::optional<RepetitionGuard::Kind> parseRepetitionGuardKind(std::string_view text) {
    if (text == "sentence") return RepetitionGuard::Kind::sentence;
    if (text == "run") return RepetitionGuard::Kind::run;
    return std::nullopt;
}

}  // namespace voxwell::core
