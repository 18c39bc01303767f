// Where each kind of local model server listens. The app implements it (the library never calls
// it); its operation does not block.
#pragma once

#include <string>

#include "VoxwellCore/contracts/ServerKind.h"

namespace voxwell::core {

class LocalServerAddressBook {
public:
    virtual ~LocalServerAddressBook() = default;

    /// The base address of the server kind, such as "http://127.0.0.1:11434".
    virtual std::string address(ServerKind server) const = 0;
};

}  // namespace voxwell::core
