/*
 * Maps a copy setting to its stored text and its label, and reads it back from text or JSON.
 * Parsing searches allCopyFormats through rawValue, so writing and reading share one table of
 * texts, and the JSON functions only wrap that pair.
 */
#include "VoxwellCore/transcript/CopyFormat.h"

namespace voxwell::core {

std::string_view rawValue(CopyFormat format) {
    switch (format) {
        case CopyFormat::off: return "off";
        case CopyFormat::textOnly: return "textOnly";
        case CopyFormat::withSpeakers: return "withSpeakers";
    }
    return "off";
}

std::optional<CopyFormat> parseCopyFormat(std::string_view text) {
    // A setting absent from allCopyFormats could be written by rawValue but would not be read back
    // here.
    for (const CopyFormat format : allCopyFormats) {
        if (rawValue(format) == text) return format;
    }
    return std::nullopt;
}

std::string_view label(CopyFormat format) {
    switch (format) {
        case CopyFormat::off: return "Off";
        case CopyFormat::textOnly: return "Text only";
        case CopyFormat::withSpeakers: return "With speakers and times";
    }
    return "Off";
}

mcp::JSONValue toJSON(CopyFormat format) { return mcp::JSONValue(rawValue(format)); }

std::optional<CopyFormat> copyFormatFromJSON(const mcp::JSONValue& value) {
    const auto text = value.stringValue();
    if (!text) return std::nullopt;
    return parseCopyFormat(*text);
}

}  // namespace voxwell::core
