// The identity of the speaker-embedding model under which voice vectors are valid: vectors of two
// models are never compared. Its text form is the model key that profiles carry. A plain value:
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

struct EmbeddingModelID {
    std::string name;
    /// Which converted release of the model and which speech package release made the weights.
    std::string revision;
    std::int64_t dimension = 0;

    /// The model in use.
    static const EmbeddingModelID& communityOneResNet34();
    /// The test model of synthetic vectors.
    static const EmbeddingModelID& fake();

    /// name + "@" + revision + "#" + dimension; never parsed back (a revision may hold "@").
    std::string key() const;

    /// {"name", "revision", "dimension"} in that order.
    mcp::JSONValue toJSON() const;
    /// Needs all three keys with their JSON types; other keys are ignored. Throws DecodingError.
    static EmbeddingModelID fromJSON(const mcp::JSONValue& value, const CodingPath& path = CodingPath::root());

    /// Texts compare as canonically equivalent Unicode, like every text of the core.
    friend bool operator==(const EmbeddingModelID& a, const EmbeddingModelID& b);
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::EmbeddingModelID> {
    std::size_t operator()(const voxwell::core::EmbeddingModelID& id) const noexcept;
};
