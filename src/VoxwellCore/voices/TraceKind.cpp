/*
 * Converts trace kinds to and from their texts, parsing by a search through rawValue so that both
 * directions agree.
 */
#include "VoxwellCore/voices/TraceKind.h"

namespace voxwell::core {

std::string_view rawValue(TraceKind kind) {
    switch (kind) {
        case TraceKind::automatic: return "auto";
        case TraceKind::ask: return "ask";
        case TraceKind::unknown: return "unknown";
    }
    return "unknown";
}

std::optional<TraceKind> parseTraceKind(std::string_view text) {
    // A new kind must be added to this list too, or its text would not parse.
    for (TraceKind kind : {TraceKind::automatic, TraceKind::ask, TraceKind::unknown}) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

}  // namespace voxwell::core
