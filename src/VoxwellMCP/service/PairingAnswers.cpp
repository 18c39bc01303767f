/*
 * Turns the reveal and access answers into fixed texts and back; the pairing replies, signed
 * refusals and log lines use these texts, so changing one changes what clients receive.
 */
#include "VoxwellMCP/service/PairingAnswers.h"

namespace voxwell::mcp {

std::string_view rawValue(RevealAnswer answer) {
    switch (answer) {
        case RevealAnswer::pending: return "pending";
        case RevealAnswer::allowed: return "allowed";
        case RevealAnswer::denied: return "denied";
        case RevealAnswer::rejected: return "rejected";
        case RevealAnswer::unknown: return "unknown";
    }
    return "unknown";
}

// Compares against rawValue, so the texts are spelled once. A new enumerator must join both the
// switch and this list, or its text would not parse.
std::optional<RevealAnswer> parseRevealAnswer(std::string_view text) {
    for (const auto answer : {RevealAnswer::pending, RevealAnswer::allowed, RevealAnswer::denied,
                              RevealAnswer::rejected, RevealAnswer::unknown}) {
        if (rawValue(answer) == text) return answer;
    }
    return std::nullopt;
}

std::string_view rawValue(PairingAccess access) {
    switch (access) {
        case PairingAccess::allowed: return "allowed";
        case PairingAccess::pending: return "pending";
        case PairingAccess::denied: return "denied";
        case PairingAccess::unknown: return "unknown";
    }
    return "unknown";
}

std::optional<PairingAccess> parsePairingAccess(std::string_view text) {
    for (const auto access :
         {PairingAccess::allowed, PairingAccess::pending, PairingAccess::denied, PairingAccess::unknown}) {
        // The match is exact: "Allowed" gives nullopt, and so does "rejected", which only
        // RevealAnswer has.
        if (rawValue(access) == text) return access;
    }
    return std::nullopt;
}

}  // namespace voxwell::mcp
