// Opens the app of a local model server when it is not running. The app implements and drives it
// (the library never calls it); its operations do not block.
#pragma once

#include "VoxwellCore/contracts/ServerKind.h"

namespace voxwell::core {

class ServerAppOpening {
public:
    virtual ~ServerAppOpening() = default;

    /// The server's app is installed on this computer.
    virtual bool canOpen(ServerKind server) const = 0;
    /// Opens the server's app; false when it could not be opened.
    virtual bool open(ServerKind server) = 0;
    /// Shows where the server's app can be had.
    virtual void showDownloadPage(ServerKind server) = 0;
};

}  // namespace voxwell::core
