/*
 * Translates socket error codes into the few kinds that callers tell apart, and those kinds into
 * diagnostic text.
 */
#include "VoxwellMCP/service/LoopbackError.h"

#include <cerrno>

namespace voxwell::mcp {

LoopbackError LoopbackError::from(const std::error_code& error, std::uint16_t configuredPort) {
    // The errno constants below have their meaning only in these two categories; the same number
    // in another category would be mistaken for one of them.
    if (error.category() != std::system_category() && error.category() != std::generic_category()) {
        return other("ENETWORK");
    }
    switch (error.value()) {
    case EADDRINUSE:
        return portInUse(configuredPort);
    case EADDRNOTAVAIL:
        return other("EADDRNOTAVAIL");
    case ECANCELED:
        return other("ECANCELED");
    case EPERM:
    case EACCES:
        return notPermitted();
    default:
        return other("errno " + std::to_string(error.value()));
    }
}

std::string LoopbackError::description() const {
    switch (kind) {
    case Kind::portInUse:
        return "portInUse(" + std::to_string(port) + ")";
    case Kind::other:
        return "other(" + code + ")";
    case Kind::notPermitted:
        return "notPermitted";
    }
    // Reached only when kind holds a value outside the enumerators.
    return "other(" + code + ")";
}

}  // namespace voxwell::mcp
