// A reference to one model row on one device: the device's UUID and the row's model key, written
// as the upper-case UUID, "|" and the key's id. A plain value, usable as a hashed key; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/contracts/ModelKey.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct RowRef {
    platform::Uuid device;
    ModelKey key;

    /// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F|local|ollama|llama3:latest"; also its printed form.
    std::string text() const;
    /// A UUID (either case) before the first "|" and a non-empty key text after it; none otherwise.
    static std::optional<RowRef> parse(std::string_view text);

    /// One JSON string holding text().
    mcp::JSONValue toJSON() const;
    /// One JSON string that parses; throws DecodingError (a type mismatch for a value that is not a
    /// string, "Not a row reference" for a string that does not parse).
    static RowRef fromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

    friend bool operator==(const RowRef&, const RowRef&) = default;
};

std::ostream& operator<<(std::ostream& out, const RowRef& ref);

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::RowRef> {
    std::size_t operator()(const voxwell::core::RowRef& ref) const noexcept;
};
