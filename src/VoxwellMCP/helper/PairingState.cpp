/*
 * Maps two enumerations to their lower-case wire texts and back, with one pair of functions for
 * each. Both functions of a pair must keep the same spellings, or a written value would no longer
 * parse back to itself.
 */
#include "VoxwellMCP/helper/PairingState.h"

namespace voxwell::mcp {

std::string_view rawValue(PairingState state) {
    switch (state) {
    case PairingState::pending: return "pending";
    case PairingState::denied: return "denied";
    case PairingState::unknown: return "unknown";
    }
    // Reached only by a value cast from outside the enumeration.
    return {};
}

std::optional<PairingState> parsePairingState(std::string_view text) {
    if (text == "pending") return PairingState::pending;
    if (text == "denied") return PairingState::denied;
    if (text == "unknown") return PairingState::unknown;
    return std::nullopt;
}

std::string_view rawValue(PairStatus status) {
    switch (status) {
    case PairStatus::pending: return "pending";
    case PairStatus::allowed: return "allowed";
    case PairStatus::denied: return "denied";
    }
    return {};
}

// The two vocabularies overlap but differ: "unknown" gives nothing here, as "allowed" does in
// parsePairingState.
std::optional<PairStatus> parsePairStatus(std::string_view text) {
    if (text == "pending") return PairStatus::pending;
    if (text == "allowed") return PairStatus::allowed;
    if (text == "denied") return PairStatus::denied;
    return std::nullopt;
}

}  // namespace voxwell::mcp
