// The spoken language of a recording: a language code, or automatic detection; stored in JSON as
// {"automatic": {}} or {"language": {"_0": code}}. A plain value: any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

class LanguageHint {
public:
    static LanguageHint automatic() { return LanguageHint(std::nullopt); }
    static LanguageHint language(std::string code) { return LanguageHint(std::move(code)); }

    bool isAutomatic() const noexcept { return !code_; }
    /// The language code; none for automatic.
    const std::optional<std::string>& code() const noexcept { return code_; }

    mcp::JSONValue toJSON() const;
    /// Exactly one of "automatic" and "language" must be present (other keys are not counted);
    /// throws DecodingError otherwise.
    static LanguageHint fromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

    friend bool operator==(const LanguageHint& a, const LanguageHint& b) { return sameOptionalText(a.code_, b.code_); }

private:
    explicit LanguageHint(std::optional<std::string> code) : code_(std::move(code)) {}
    std::optional<std::string> code_;
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::LanguageHint> {
    std::size_t operator()(const voxwell::core::LanguageHint& hint) const {
        std::size_t seed = std::hash<int>{}(hint.isAutomatic() ? 0 : 1);
        if (hint.code()) voxwell::core::hashCombine(seed, voxwell::core::hashText(*hint.code()));
        return seed;
    }
};
