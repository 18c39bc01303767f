/*
 * Converts a capture detail to JSON and back. Writing goes from toJSON to json, and reading from
 * decode through parse to fromJSON, which reports bad input by throwing. Both directions use the
 * same key texts, so a renamed key has to change in both or stored details lose that field or stop
 * decoding.
 */
#include "VoxwellCore/audio/CaptureDetail.h"

#include "VoxwellCore/base/JSONObjectReader.h"

namespace voxwell::core {

using mcp::JSONValue;

JSONValue CaptureDetail::toJSON() const {
    JSONValue::Object object;
    object.set("hardwareModel", hardwareModel);
    // An empty optional writes no key at all, rather than a null.
    const auto optional = [&](const char* key, const std::optional<std::string>& value) {
        if (value) object.set(key, *value);
    };
    optional("input", input);
    optional("inputName", inputName);
    optional("inputModelUID", inputModelUID);
    object.set("routeChanged", routeChanged);
    optional("sources", sources);
    optional("outputRoute", outputRoute);
    optional("sessionMode", sessionMode);
    return JSONValue(std::move(object));
}

std::string CaptureDetail::json() const {
    // Sorting the keys makes the text independent of the order in which toJSON sets them, so equal
    // fields give equal text.
    std::string text = toJSON().encoded(mcp::JSONWriteOptions{.sortKeys = true, .escapeSlashes = true});
    // The "{}" given here does not decode back to a detail, since "hardwareModel" and
    // "routeChanged" are required.
    return text == "null" ? "{}" : text;
}

CaptureDetail CaptureDetail::fromJSON(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    CaptureDetail detail;
    detail.hardwareModel = reader.string("hardwareModel");
    detail.input = reader.optionalString("input");
    detail.inputName = reader.optionalString("inputName");
    detail.inputModelUID = reader.optionalString("inputModelUID");
    detail.routeChanged = reader.boolean("routeChanged");
    detail.sources = reader.optionalString("sources");
    detail.outputRoute = reader.optionalString("outputRoute");
    detail.sessionMode = reader.optionalString("sessionMode");
    return detail;
}

std::optional<CaptureDetail> CaptureDetail::decode(std::optional<std::string_view> text) {
    if (!text || text->empty()) return std::nullopt;
    try {
        return fromJSON(JSONValue::parse(*text));
    } catch (const mcp::JSONParseError&) {
        // Only parse and decoding errors turn into no value; other exceptions pass to the caller.
        return std::nullopt;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace voxwell::core
