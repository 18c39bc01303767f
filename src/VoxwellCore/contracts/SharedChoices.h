// The model choices that all of a user's devices share: a list part, marks keyed by text and a
// prompt part, each with the revision stamp of its last edit so that edits made on different
// devices can be ordered part by part. A plain value; any thread. ModelRowCodec turns whole
// choices into bytes and back, and trims choices that are too large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Unicode.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct SharedChoices {
    /// Which edit came last: a revision number and the device that made it.
    struct Stamp {
        std::int64_t rev = 0;
        platform::Uuid by;

        /// A lower revision first; for equal revisions the lower device UUID (its upper-case text,
        /// which orders as its bytes do). Equal stamps precede neither way.
        bool precedes(const Stamp& other) const noexcept { return rev != other.rev ? rev < other.rev : by < other.by; }

        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    struct ListPart {
        /// The most minutes `waitMin` reads as (one day); reading clamps into 0...maxWaitMin.
        static constexpr std::int64_t maxWaitMin = 1440;

        std::int64_t rev = 0;
        platform::Uuid by;
        std::vector<std::string> rows;
        std::int64_t waitMin = 0;

        Stamp stamp() const noexcept { return {rev, by}; }
        friend bool operator==(const ListPart& a, const ListPart& b);
    };

    struct Mark {
        std::int64_t rev = 0;
        platform::Uuid by;
        bool gone = false;

        Stamp stamp() const noexcept { return {rev, by}; }
        friend bool operator==(const Mark&, const Mark&) = default;
    };

    struct PromptPart {
        std::int64_t rev = 0;
        platform::Uuid by;
        std::optional<std::string> text;

        Stamp stamp() const noexcept { return {rev, by}; }
        friend bool operator==(const PromptPart& a, const PromptPart& b);
    };

    /// Marks by key, in text order: keys with the same NFC form are one key.
    using Marks = std::map<std::string, Mark, platform::NFCLess>;

    /// Every value built here is version 1.
    std::int64_t v = 1;
    std::optional<ListPart> list;
    Marks marks;
    std::optional<PromptPart> prompt;

    /// The greatest of three revisions: the list part's, the prompt part's and the highest mark's,
    /// each 0 when that part is absent (or there are no marks).
    std::int64_t highestRev() const noexcept;
    bool isEmpty() const noexcept { return !list && marks.empty() && !prompt; }

    mcp::JSONValue toJSON() const;
    /// Defaults for missing members; any part present that cannot be read fails the whole read.
    /// Throws DecodingError.
    static SharedChoices fromJSON(const mcp::JSONValue& value);

    // The JSON of each piece alone, so that the size of the whole can be summed from its pieces.
    static mcp::JSONValue listJSON(const ListPart& list);
    static mcp::JSONValue markJSON(const Mark& mark);
    static mcp::JSONValue promptJSON(const PromptPart& prompt);

    /// Field by field; texts and mark keys as canonically equivalent.
    friend bool operator==(const SharedChoices& a, const SharedChoices& b);
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::SharedChoices::Stamp> {
    std::size_t operator()(const voxwell::core::SharedChoices::Stamp& stamp) const noexcept;
};
