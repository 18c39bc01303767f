/*
 * Converts a transcript to JSON and back, and derives its plain text. Writing and reading are
 * built as matching pairs of helpers for ranges, words and turns, so a field added to one side has
 * to be added to the other. The document's word list and the words inside its turns are stored
 * separately, and neither is rebuilt from the other. Both directions report failure by throwing,
 * and so never return a partial result.
 */
#include "VoxwellCore/transcript/TranscriptDocument.h"

#include <cmath>
#include <utility>

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

using mcp::JSONValue;

namespace {

// Writing, keys in the stored order.

JSONValue timeJSON(double seconds) {
    // The JSON writer would put null in place of a non-finite number, and the document could
    // not be read back: refuse instead.
    if (!std::isfinite(seconds)) throw TranscriptEncodingError("transcript time is not finite");
    return JSONValue::number(seconds);
}

// Each end is checked on its own, so a single NaN or infinite time anywhere in the document makes
// the encoding fail.
JSONValue rangeJSON(const TimeRange& range) {
    JSONValue::Object object;
    object.set("start", timeJSON(range.start));
    object.set("end", timeJSON(range.end));
    return object;
}

JSONValue wordsJSON(const std::vector<TimedWord>& words) {
    JSONValue::Array array;
    array.reserve(words.size());
    for (const TimedWord& word : words) {
        JSONValue::Object object;
        object.set("text", word.text);
        object.set("range", rangeJSON(word.range));
        object.set("isOverlap", word.isOverlap);
        array.emplace_back(std::move(object));
    }
    return array;
}

JSONValue turnJSON(const Turn& turn) {
    JSONValue::Object object;
    object.set("id", turn.id.text());
    // An absent text leaves its key out. An empty one is still written, which matters for the
    // override: present but empty, it still wins over speakerKey.
    if (turn.speakerKey) object.set("speakerKey", *turn.speakerKey);
    if (turn.speakerKeyOverride) object.set("speakerKeyOverride", *turn.speakerKeyOverride);
    object.set("range", rangeJSON(turn.range));
    object.set("words", wordsJSON(turn.words));
    object.set("hasOverlap", turn.hasOverlap);
    return object;
}

// Reading: any key order, unknown keys ignored; a missing optional text and null are alike.

TimeRange rangeFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader range(value, at);
    // As stored: a range read back is never reordered.
    return TimeRange::unordered(range.number("start"), range.number("end"));
}

TimedWord wordFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader word(value, at);
    return TimedWord{word.string("text"), word.member("range", "Dictionary<String, Any>", rangeFrom),
                     word.boolean("isOverlap")};
}

Turn turnFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader object(value, at);
    Turn turn;
    turn.id = object.uuid("id");
    turn.speakerKey = object.optionalString("speakerKey");
    turn.speakerKeyOverride = object.optionalString("speakerKeyOverride");
    turn.range = object.member("range", "Dictionary<String, Any>", rangeFrom);
    turn.words = object.elements("words", wordFrom);
    // Taken as stored, not worked out again from the words' own flags.
    turn.hasOverlap = object.boolean("hasOverlap");
    return turn;
}

}  // namespace

bool TranscriptDocument::hasSpeakers() const {
    for (const Turn& turn : turns) {
        if (turn.speakerKey) return true;
    }
    return false;
}

std::string TranscriptDocument::plainText() const {
    std::string out;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        // The line feed goes in for every turn after the first, even one without words, so such a
        // turn shows as an empty line.
        if (i > 0) out += '\n';
        out += turns[i].text();
    }
    return out;
}

// The document's own version is written, not currentVersion, so a decoded document keeps the
// number it came with.
std::string TranscriptDocument::encoded() const {
    JSONValue::Object object;
    object.set("version", version);
    object.set("words", wordsJSON(words));
    JSONValue::Array turnArray;
    turnArray.reserve(turns.size());
    for (const Turn& turn : turns) turnArray.push_back(turnJSON(turn));
    object.set("turns", std::move(turnArray));
    if (language) object.set("language", *language);
    object.set("asrModelID", asrModelID);
    // Sorting is switched off because the order of the set calls above is the stored key order.
    return JSONValue(std::move(object)).encoded(mcp::JSONWriteOptions{.sortKeys = false});
}

TranscriptDocument TranscriptDocument::decode(std::string_view json) {
    const CodingPath root = CodingPath::root();
    JSONValue value;
    try {
        value = JSONValue::parse(json);
    } catch (const mcp::JSONParseError& error) {
        // Parse errors are turned into DecodingError at the root path, so a caller has one type to
        // catch for bad syntax and for a wrong shape.
        throw DecodingError::dataCorrupted(root, std::string("The given data was not valid JSON: ") + error.what());
    }
    const JSONObjectReader object(value, root);
    TranscriptDocument document;
    // The number is kept without a check; the same keys are required whatever it says.
    document.version = object.int64("version");
    document.words = object.elements("words", wordFrom);
    document.turns = object.elements("turns", turnFrom);
    document.language = object.optionalString("language");
    document.asrModelID = object.string("asrModelID");
    return document;
}

}  // namespace voxwell::core
