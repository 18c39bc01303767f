// The app's source of models on local model servers: the rows it lists, and the chosen model. The
// app implements and drives it (the library never calls it); its members do not block.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "VoxwellCore/contracts/LocalRow.h"

namespace voxwell::core {

class LocalModelSource {
public:
    virtual ~LocalModelSource() = default;

    /// The rows of every local server's models.
    virtual std::vector<LocalRow> rows() const = 0;
    /// The server kinds found running.
    virtual ServerKindSet runningServers() const = 0;
    /// Looks for servers and models again.
    virtual void refresh() = 0;
    /// The rows of one server kind.
    virtual std::vector<LocalRow> rowsOf(ServerKind server) const = 0;
    /// The row of a key, when listed.
    virtual std::optional<LocalRow> row(const ModelKey& key) const = 0;
    /// Asks the server to load the model of a key.
    virtual void load(const ModelKey& key) = 0;

    /// The chosen model, read and written.
    virtual std::optional<ModelKey> chosen() const = 0;
    virtual void setChosen(std::optional<ModelKey> key) = 0;
    virtual void modifyChosen(const std::function<void(std::optional<ModelKey>&)>& change) = 0;
};

}  // namespace voxwell::core
