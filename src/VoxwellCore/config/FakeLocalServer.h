// A simulated local model server of a test launch: its kind and the models it offers, each with
// the state its row shows. Plain values; any thread.
#pragma once

#include <string>
#include <vector>

#include "VoxwellCore/contracts/RowStatus.h"
#include "VoxwellCore/contracts/ServerKind.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct FakeLocalServer {
    struct Model {
        std::string name;
        RowStatus status = RowStatus::ready;
        /// Names canonically equivalent, statuses equal.
        friend bool operator==(const Model& a, const Model& b) {
            return a.status == b.status && sameText(a.name, b.name);
        }
    };

    ServerKind kind = ServerKind::ollama;
    std::vector<Model> models;  // in written order

    friend bool operator==(const FakeLocalServer&, const FakeLocalServer&) = default;
};

}  // namespace voxwell::core
