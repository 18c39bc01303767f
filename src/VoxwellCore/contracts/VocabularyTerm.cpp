/*
 * Converts a vocabulary term to a JSON object and back, keeping the aliases in their order, which
 * the term's equality and hash depend on.
 */
#include "VoxwellCore/contracts/VocabularyTerm.h"

#include "VoxwellCore/base/JSONObjectReader.h"

namespace voxwell::core {

mcp::JSONValue VocabularyTerm::toJSON() const {
    mcp::JSONValue::Array written;
    written.reserve(aliases.size());
    for (const std::string& alias : aliases) written.emplace_back(alias);
    return mcp::JSONValue(
        mcp::JSONValue::Object{{"text", mcp::JSONValue(text)}, {"aliases", mcp::JSONValue(std::move(written))}});
}

VocabularyTerm VocabularyTerm::fromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    VocabularyTerm term;
    term.text = reader.string("text");
    // A term without aliases still needs an empty array here, which is what toJSON writes for it.
    term.aliases = elementsAt(reader.required("aliases", "Array<String>"), reader.path("aliases"), stringAt);
    return term;
}

}  // namespace voxwell::core
