#include "VoxwellCore/transcript/TranscriptDocument.h"

#include <cmath>
#include <utility>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

using mcp::JSONValue;

namespace {

// MARK: Writing, keys in the stored order

JSONValue timeJSON(double seconds) {
    // The JSON writer would put null in place of a non-finite number, and the document could
    // not be read back: refuse instead.
    if (!std::isfinite(seconds)) throw TranscriptEncodingError("transcript time is not finite");
    return JSONValue::number(seconds);
}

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
    if (turn.speakerKey) object.set("speakerKey", *turn.speakerKey);
    if (turn.speakerKeyOverride) object.set("speakerKeyOverride", *turn.speakerKeyOverride);
    object.set("range", rangeJSON(turn.range));
    object.set("words", wordsJSON(turn.words));
    object.set("hasOverlap", turn.hasOverlap);
    return object;
}

// MARK: Reading

// Where in the document a value lies ("document.turns[2].range.end"), text only on failure.
using Path = CodingPath;

[[noreturn]] void fail(const Path& path, const char* problem) {
    throw TranscriptDecodingError(path.text() + ": " + problem);
}

const JSONValue::Object& objectAt(const JSONValue& value, const Path& path) {
    const JSONValue::Object* object = value.objectValue();
    if (!object) fail(path, "expected an object");
    return *object;
}

const JSONValue& required(const JSONValue::Object& object, const Path& path) {
    const JSONValue* value = object.find(path.key);
    if (!value) fail(path, "missing");
    return *value;
}

std::string stringAt(const JSONValue& value, const Path& path) {
    const auto text = value.stringValue();
    if (!text) fail(path, "expected a string");
    return std::string(*text);
}

bool boolAt(const JSONValue& value, const Path& path) {
    const auto flag = value.boolValue();
    if (!flag) fail(path, "expected a boolean");
    return *flag;
}

double numberAt(const JSONValue& value, const Path& path) {
    const auto number = value.doubleValue();
    if (!number) fail(path, "expected a number");
    return *number;
}

// Missing and null both read as absent; any other type is an error.
std::optional<std::string> optionalStringAt(const JSONValue::Object& object, const Path& path) {
    const JSONValue* value = object.find(path.key);
    if (!value || value->isNull()) return std::nullopt;
    return stringAt(*value, path);
}

const JSONValue::Array& arrayAt(const JSONValue& value, const Path& path) {
    const JSONValue::Array* array = value.arrayValue();
    if (!array) fail(path, "expected an array");
    return *array;
}

TimeRange rangeFrom(const JSONValue& value, const Path& path) {
    const auto& object = objectAt(value, path);
    const Path start = path / "start";
    const Path end = path / "end";
    // As stored: a range read back is never reordered.
    return TimeRange::unordered(numberAt(required(object, start), start), numberAt(required(object, end), end));
}

std::vector<TimedWord> wordsFrom(const JSONValue& value, const Path& path) {
    const auto& array = arrayAt(value, path);
    std::vector<TimedWord> words;
    words.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Path at = path[i];
        const auto& object = objectAt(array[i], at);
        TimedWord word;
        const Path text = at / "text", range = at / "range", isOverlap = at / "isOverlap";
        word.text = stringAt(required(object, text), text);
        word.range = rangeFrom(required(object, range), range);
        word.isOverlap = boolAt(required(object, isOverlap), isOverlap);
        words.push_back(std::move(word));
    }
    return words;
}

Turn turnFrom(const JSONValue& value, const Path& at) {
    const auto& object = objectAt(value, at);
    Turn turn;
    const Path id = at / "id", range = at / "range", words = at / "words", hasOverlap = at / "hasOverlap";
    const auto uuid = platform::Uuid::parse(stringAt(required(object, id), id));
    if (!uuid) fail(id, "not a UUID");
    turn.id = *uuid;
    turn.speakerKey = optionalStringAt(object, at / "speakerKey");
    turn.speakerKeyOverride = optionalStringAt(object, at / "speakerKeyOverride");
    turn.range = rangeFrom(required(object, range), range);
    turn.words = wordsFrom(required(object, words), words);
    turn.hasOverlap = boolAt(required(object, hasOverlap), hasOverlap);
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
        if (i > 0) out += '\n';
        out += turns[i].text();
    }
    return out;
}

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
    return JSONValue(std::move(object)).encoded(mcp::JSONWriteOptions{.sortKeys = false});
}

TranscriptDocument TranscriptDocument::decode(std::string_view json) {
    JSONValue root;
    try {
        root = JSONValue::parse(json);
    } catch (const mcp::JSONParseError& error) {
        throw TranscriptDecodingError(std::string("not JSON: ") + error.what());
    }
    const Path at = Path::root("document");
    const auto& object = objectAt(root, at);
    TranscriptDocument document;
    const Path version = at / "version", words = at / "words", turns = at / "turns", asrModelID = at / "asrModelID";
    const auto number = required(object, version).intValue();
    if (!number) fail(version, "expected an integer");
    document.version = *number;
    document.words = wordsFrom(required(object, words), words);
    const auto& turnArray = arrayAt(required(object, turns), turns);
    document.turns.reserve(turnArray.size());
    for (std::size_t i = 0; i < turnArray.size(); ++i) document.turns.push_back(turnFrom(turnArray[i], turns[i]));
    document.language = optionalStringAt(object, at / "language");
    document.asrModelID = stringAt(required(object, asrModelID), asrModelID);
    return document;
}

}  // namespace voxwell::core
