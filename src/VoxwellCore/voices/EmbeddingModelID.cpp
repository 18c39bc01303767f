/*
 * Builds, compares, writes and reads the identity of an embedding model. Equality and hashing both
 * treat canonically equivalent texts as one, so an identity can be a key in hashed containers. The
 * text key joins the strings unnormalised, so two equal identities can still give different keys.
 */
#include "VoxwellCore/voices/EmbeddingModelID.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

const EmbeddingModelID& EmbeddingModelID::communityOneResNet34() {
    // Built once on the first call, even with several threads calling, and kept until the program
    // exits.
    static const EmbeddingModelID id{"pyannote-community-1/wespeaker-resnet34",
                                     "speaker-diarization-coreml@df2625ac;RilletAudio-0.18.4", 256};
    return id;
}

const EmbeddingModelID& EmbeddingModelID::fake() {
    static const EmbeddingModelID id{"fake-synthetic", "1", 256};
    return id;
}

std::string EmbeddingModelID::key() const { return name + "@" + revision + "#" + std::to_string(dimension); }

mcp::JSONValue EmbeddingModelID::toJSON() const {
    return mcp::JSONValue::object({{"name", name}, {"revision", revision}, {"dimension", dimension}});
}

EmbeddingModelID EmbeddingModelID::fromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    // Null in a key counts as a value of the wrong type; a dimension with no exact int64 value as
    // corrupt data.
    const JSONObjectReader fields(value, path, {.nullRequired = NullRequired::typeMismatch});
    return EmbeddingModelID{fields.string("name"), fields.string("revision"), fields.int64("dimension")};
}

bool operator==(const EmbeddingModelID& a, const EmbeddingModelID& b) {
    return a.dimension == b.dimension && sameText(a.name, b.name) && sameText(a.revision, b.revision);
}

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::EmbeddingModelID>::operator()(
    const voxwell::core::EmbeddingModelID& id) const noexcept {
    // Hashes only what equality reads: a field added here but not there would let equal identities
    // hash apart.
    std::size_t seed = voxwell::core::hashText(id.name);
    voxwell::core::hashCombine(seed, voxwell::core::hashText(id.revision));
    voxwell::core::hashCombine(seed, std::hash<std::int64_t>{}(id.dimension));
    return seed;
}
