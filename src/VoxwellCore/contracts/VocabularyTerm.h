// One entry of the user's word list, which dictation uses to recognise those words: how the term
// is written and its other forms. Stored as {"text": ..., "aliases": [...]}. A plain value: any
// thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct VocabularyTerm {
    std::string text;
    std::vector<std::string> aliases;

    /// Both keys, always.
    mcp::JSONValue toJSON() const;
    /// Both keys are required; throws DecodingError otherwise.
    static VocabularyTerm fromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

    friend bool operator==(const VocabularyTerm& a, const VocabularyTerm& b) {
        return sameText(a.text, b.text) &&
               std::ranges::equal(a.aliases, b.aliases, [](const std::string& x, const std::string& y) {
                   return sameText(x, y);
               });
    }
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::VocabularyTerm> {
    std::size_t operator()(const voxwell::core::VocabularyTerm& term) const {
        using namespace voxwell::core;
        std::size_t seed = hashText(term.text);
        hashCombine(seed, std::hash<std::size_t>{}(term.aliases.size()));
        for (const std::string& alias : term.aliases) hashCombine(seed, hashText(alias));
        return seed;
    }
};
