/*
 * Turns a parsed JSON record into a RecordingFile, member by member. Small typed readers fetch
 * each value and throw a RecordingFileError that starts with the member's key when it does not
 * fit; speaker and generated use them for the nested objects, and fromJSON puts the parts
 * together. The first problem ends the reading, so a caller gets a whole record or an exception.
 */
#include "voxwell_app/RecordingFile.h"

#include "platform/DateFormat.h"

#include <utility>
#include <vector>

namespace voxwell::app {
namespace {

using mcp::JSONValue;

// Never returns, which is why callers can use a value right after their check. The message reads
// like "id: not a UUID".
[[noreturn]] void fail(std::string_view key, std::string_view problem) {
    throw RecordingFileError(std::string(key) + ": " + std::string(problem));
}

// Treats a member that is null like one that is absent. The readers of optional values go through
// here; those of required values do not, so null does not satisfy them.
const JSONValue* optionalMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    return member && !member->isNull() ? member : nullptr;
}

std::string text(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    if (!member) fail(key, "missing");
    const auto value = member->stringValue();
    if (!value) fail(key, "not a text");
    return std::string(*value);
}

std::optional<std::string> optionalText(const JSONValue& object, std::string_view key) {
    const JSONValue* member = optionalMember(object, key);
    if (!member) return std::nullopt;
    const auto value = member->stringValue();
    if (!value) fail(key, "not a text");
    return std::string(*value);
}

// An absent flag is false, but a value of another type, such as the text "true", is an error.
bool flag(const JSONValue& object, std::string_view key) {
    const JSONValue* member = optionalMember(object, key);
    if (!member) return false;
    const auto value = member->boolValue();
    if (!value) fail(key, "not true or false");
    return *value;
}

double number(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    if (!member) fail(key, "missing");
    const auto value = member->doubleValue();
    if (!value) fail(key, "not a number");
    return *value;
}

std::int64_t integer(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    if (!member) fail(key, "missing");
    const auto value = member->intValue();
    if (!value) fail(key, "not an integer");
    return *value;
}

// Gives a reference, not a copy: it points into the JSON value and lives as long as that does. For
// an absent list it points to the static empty one, which is why that must be static.
const JSONValue::Array& list(const JSONValue& object, std::string_view key) {
    static const JSONValue::Array none;
    const JSONValue* member = optionalMember(object, key);
    if (!member) return none;
    const JSONValue::Array* array = member->arrayValue();
    if (!array) fail(key, "not a list");
    return *array;
}

// One element that is not text fails the whole list, rather than being dropped and shifting the
// others.
std::vector<std::string> texts(const JSONValue& object, std::string_view key) {
    std::vector<std::string> result;
    for (const JSONValue& element : list(object, key)) {
        const auto value = element.stringValue();
        if (!value) fail(key, "holds something other than text");
        result.emplace_back(*value);
    }
    return result;
}

// Tries whole seconds first, then three digits of milliseconds. The zone may be Z or an offset:
// "2026-03-02T09:30:00+01:00" is 08:30 UTC. A date without a zone matches neither pattern and
// fails, so the UTC setting never stands in for a missing zone.
platform::Instant date(const JSONValue& object, std::string_view key) {
    const std::string value = text(object, key);
    static const platform::DateSettings utc{"en_US_POSIX", "UTC"};
    for (const char* pattern : {"yyyy-MM-dd'T'HH:mm:ssXXX", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX"}) {
        if (const auto instant = platform::DateFormat::parse(value, pattern, utc)) return *instant;
    }
    fail(key, "not an ISO 8601 date with a zone");
}

// Key, ordinal, name and status are required, even for a speaker without a real name. An unknown
// status is an error and has no default.
mcp::MCPSpeaker speaker(const JSONValue& json) {
    mcp::MCPSpeaker result;
    result.key = text(json, "key");
    result.ordinal = integer(json, "ordinal");
    result.name = text(json, "name");
    const auto status = mcp::parseMCPNameStatus(text(json, "status"));
    if (!status) fail("status", "not named, autoLabelled, suggested or unnamed");
    result.status = *status;
    result.suggestedName = optionalText(json, "suggested_name");
    result.isUser = flag(json, "is_user");
    result.namedBy = optionalText(json, "named_by");
    return result;
}

// Only the overview is required at this level; absent lists become empty and absent flags false.
mcp::MCPGeneratedSummary generated(const JSONValue& json) {
    mcp::MCPGeneratedSummary result;
    result.overview = text(json, "overview");
    result.keyPoints = texts(json, "key_points");
    // A list of lists, with one inner list of lines for each entry. An inner list may be empty, as
    // in [["a", "b"], []], but null in its place is an error, since the elements are not read
    // through optionalMember.
    for (const JSONValue& details : list(json, "key_point_details")) {
        std::vector<std::string> lines;
        const JSONValue::Array* array = details.arrayValue();
        if (!array) fail("key_point_details", "holds something other than lists");
        for (const JSONValue& line : *array) {
            const auto value = line.stringValue();
            if (!value) fail("key_point_details", "holds something other than text");
            lines.emplace_back(*value);
        }
        result.keyPointDetails.push_back(std::move(lines));
    }
    result.decisions = texts(json, "decisions");
    for (const JSONValue& item : list(json, "action_items")) {
        result.actionItems.push_back(mcp::MCPActionItem{text(item, "text"), optionalText(item, "owner")});
    }
    // Each group must have its count, while its title may be absent.
    for (const JSONValue& group : list(json, "action_groups")) {
        result.actionGroups.push_back(mcp::MCPActionGroup{optionalText(group, "title"), integer(group, "count")});
    }
    result.madeOn = optionalText(json, "made_on");
    result.autoNames = texts(json, "auto_names");
    result.outOfDate = flag(json, "out_of_date");
    result.partial = flag(json, "partial");
    result.writtenBy = optionalText(json, "written_by");
    return result;
}

}  // namespace

RecordingFile RecordingFile::fromJSON(const JSONValue& json) {
    // Checked first, because the readers below look up members by key and a list or a plain value
    // has none.
    if (!json.objectValue()) throw RecordingFileError("not a JSON object");
    RecordingFile file;
    mcp::MCPRecordingSummary& summary = file.summary;
    const auto id = platform::Uuid::parse(text(json, "id"));
    if (!id) fail("id", "not a UUID");
    summary.id = *id;
    summary.title = text(json, "title");
    summary.titleIsAuto = flag(json, "title_is_auto");
    summary.createdAt = date(json, "created_at");
    summary.duration = number(json, "duration");
    summary.tags = texts(json, "tags");
    summary.language = optionalText(json, "language");
    summary.device = optionalText(json, "device");
    // The order of the speakers in the file is kept.
    for (const JSONValue& element : list(json, "speakers")) summary.speakers.push_back(speaker(element));
    // Without this member, or with null, the recording has no generated summary; an empty object
    // is an error, because its overview is missing.
    if (const JSONValue* member = optionalMember(json, "summary")) summary.generated = generated(*member);
    summary.sharedBy = optionalText(json, "shared_by");
    summary.summaryOnly = flag(json, "summary_only");
    file.transcriptFile = optionalText(json, "transcript");
    // The library joins this name to its folder, so it must name an entry directly in it.
    // "talk.json" passes; "../talk.json" and "/tmp/talk.json" fail on the slash. The slash matters
    // doubly, since joining an absolute path would replace the folder altogether.
    if (file.transcriptFile && (file.transcriptFile->empty() || *file.transcriptFile == "." || *file.transcriptFile == ".." ||
                                 file.transcriptFile->find('/') != std::string::npos)) {
        fail("transcript", "not a file name in the library folder");
    }
    return file;
}

}  // namespace voxwell::app
