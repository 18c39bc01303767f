// One model of a local model server as the model list shows it: its key, its state, its name and
// what the server tells of its context size and tool use. A plain value: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "VoxwellCore/contracts/ModelKey.h"
#include "VoxwellCore/contracts/RowStatus.h"
#include "VoxwellCore/contracts/ServerKind.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct LocalRow {
    ModelKey key;
    RowStatus status;
    std::string displayName;
    std::optional<std::int64_t> contextSize;  // tokens, when the server reports it
    std::optional<bool> supportsTools;        // when known

    friend bool operator==(const LocalRow& a, const LocalRow& b) {
        return a.key == b.key && a.status == b.status && sameText(a.displayName, b.displayName) &&
               a.contextSize == b.contextSize && a.supportsTools == b.supportsTools;
    }
};

/// A set of server kinds; two sets are equal when they hold the same kinds.
using ServerKindSet = std::unordered_set<ServerKind>;

}  // namespace voxwell::core
