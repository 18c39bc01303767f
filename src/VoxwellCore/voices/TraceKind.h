// What a match trace records as the outcome for one speaker, with its raw texts. Plain values,
// pure functions: any thread.
#pragma once

#include <optional>
#include <string_view>

namespace voxwell::core {

/// `automatic` is the case named "auto" (a C++ keyword): a profile was given automatically.
/// `ask`: one profile is proposed but not given; `unknown`: none is proposed.
enum class TraceKind { automatic, ask, unknown };

std::string_view rawValue(TraceKind kind);
/// "auto", "ask" or "unknown", exactly and case-sensitively; nothing for any other text.
std::optional<TraceKind> parseTraceKind(std::string_view text);

}  // namespace voxwell::core
