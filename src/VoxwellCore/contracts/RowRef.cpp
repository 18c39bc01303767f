/*
 * Turns a row reference into one string and back. The JSON coding and the stream output both go
 * through that string, so a change to its format reaches all of them.
 */
#include "VoxwellCore/contracts/RowRef.h"

#include <ostream>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

std::string RowRef::text() const { return device.text() + "|" + key.id(); }

std::optional<RowRef> RowRef::parse(std::string_view text) {
    // Only the first bar splits, because the key's id may hold bars too: after the UUID,
    // "|local|ollama|llama3:latest" gives the key text "local|ollama|llama3:latest".
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    const auto device = platform::Uuid::parse(text.substr(0, bar));
    if (!device) return std::nullopt;
    // A bar at the very end makes this an empty view, not an error, and the check below turns it
    // away.
    const std::string_view keyText = text.substr(bar + 1);
    if (keyText.empty()) return std::nullopt;
    return RowRef{*device, ModelKey::parse(keyText)};
}

mcp::JSONValue RowRef::toJSON() const { return mcp::JSONValue(text()); }

RowRef RowRef::fromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const auto text = value.stringValue();
    if (!text) throw DecodingError::typeMismatch(at, "String");
    auto ref = parse(*text);
    if (!ref) throw DecodingError::dataCorrupted(at, "Not a row reference");
    return std::move(*ref);
}

std::ostream& operator<<(std::ostream& out, const RowRef& ref) { return out << ref.text(); }

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::RowRef>::operator()(const voxwell::core::RowRef& ref) const noexcept {
    std::size_t seed = std::hash<voxwell::platform::Uuid>{}(ref.device);
    voxwell::core::hashCombine(seed, std::hash<voxwell::core::ModelKey>{}(ref.key));
    return seed;
}
