#include "VoxwellCore/contracts/ModelRowCodec.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "VoxwellCore/contracts/ModelKey.h"
#include "platform/Unicode.h"

namespace voxwell::core::ModelRowCodec {

using mcp::JSONValue;

namespace {

// The writer would put U+FFFD in place of ill-formed UTF-8; a synced text must not change on the
// way, so such a text makes the write fail instead.
bool validText(const std::optional<std::string>& text) { return !text || platform::isValidUTF8(*text); }

bool validTexts(const DeviceReport& report) {
    if (!validText(report.name)) return false;
    return std::all_of(report.rows.begin(), report.rows.end(), [](const DeviceReport::Row& row) {
        return platform::isValidUTF8(row.k) && platform::isValidUTF8(row.s) && validText(row.p) && validText(row.m);
    });
}

bool rowFits(const DeviceReport::Row& row) {
    // Parsing may add ":latest", so the parsed key is measured as well as the text.
    return row.k.size() <= ModelKey::maxIdBytes && ModelKey::parse(row.k).isSyncable();
}

// The parts that dropping marks cannot repair: the list's rows and the prompt's text.
bool partsFit(const SharedChoices& choices) {
    if (choices.list) {
        if (choices.list->rows.size() > maxListRows) return false;
        if (!std::all_of(choices.list->rows.begin(), choices.list->rows.end(),
                         [](const std::string& row) { return platform::isValidUTF8(row); })) {
            return false;
        }
    }
    if (choices.prompt && choices.prompt->text) {
        const std::string& text = *choices.prompt->text;
        // The byte test first: it bounds the cost of counting characters.
        if (text.size() > maxPromptBytes || !platform::isValidUTF8(text)) return false;
        if (platform::graphemeCount(text) > maxPromptCharacters) return false;
    }
    return true;
}

std::string written(const JSONValue& value) { return value.encoded(mcp::JSONWriteOptions{}); }

platform::Bytes bytesOf(const std::string& json) { return platform::Bytes(json.begin(), json.end()); }

template <typename Record>
std::optional<Record> decoded(std::optional<platform::ByteView> bytes) {
    if (!bytes) return std::nullopt;
    try {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return Record::fromJSON(JSONValue::parse(text));
    } catch (const mcp::JSONParseError&) {
        return std::nullopt;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<platform::Bytes> encodeReport(const DeviceReport& report) {
    if (report.rows.size() > maxRows) return std::nullopt;
    if (!std::all_of(report.rows.begin(), report.rows.end(), rowFits)) return std::nullopt;
    if (!validTexts(report)) return std::nullopt;
    const std::string json = written(report.toJSON());
    if (json.size() > maxReportBytes) return std::nullopt;
    return bytesOf(json);
}

std::optional<DeviceReport> decodeReport(std::optional<platform::ByteView> bytes) {
    return decoded<DeviceReport>(bytes);
}

std::optional<platform::Bytes> encodeChoices(const SharedChoices& choices) {
    if (!partsFit(choices) || choices.marks.size() > maxMarks) return std::nullopt;
    for (const auto& [key, mark] : choices.marks) {
        if (!platform::isValidUTF8(key)) return std::nullopt;
    }
    const std::string json = written(choices.toJSON());
    if (json.size() > maxChoicesBytes) return std::nullopt;
    return bytesOf(json);
}

std::optional<SharedChoices> decodeChoices(std::optional<platform::ByteView> bytes) {
    return decoded<SharedChoices>(bytes);
}

bool choicesFit(const SharedChoices& choices) { return encodeChoices(choices).has_value(); }

std::optional<SharedChoices> fitChoices(const SharedChoices& choices,
                                        const std::function<bool(std::string_view key)>& canDrop) {
    if (!partsFit(choices)) return std::nullopt;

    // The compact form is the sum of its pieces: the choices without marks, each member of the
    // marks object, and a comma between members. Summing lets each drop cost no re-encoding.
    const SharedChoices shell{choices.v, choices.list, {}, choices.prompt};
    std::size_t size = written(shell.toJSON()).size();
    struct Member {
        SharedChoices::Marks::const_iterator mark;
        std::size_t size;  // "key":{...}
        bool valid;        // the key is valid UTF-8
    };
    std::vector<Member> members;
    members.reserve(choices.marks.size());
    std::size_t invalidKeys = 0;
    for (auto mark = choices.marks.begin(); mark != choices.marks.end(); ++mark) {
        const bool valid = platform::isValidUTF8(mark->first);
        if (!valid) ++invalidKeys;
        const std::size_t memberSize =
            written(JSONValue(mark->first)).size() + 1 + written(SharedChoices::markJSON(mark->second)).size();
        size += memberSize;
        members.push_back(Member{mark, memberSize, valid});
    }
    std::size_t count = members.size();
    if (count > 1) size += count - 1;
    const auto fits = [&] { return count <= maxMarks && size <= maxChoicesBytes && invalidKeys == 0; };
    if (fits() && choicesFit(choices)) return choices;

    // The drop order: members are in key order already, so a stable sort by stamp breaks ties by key.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (canDrop(members[i].mark->first)) candidates.push_back(i);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
        return members[a].mark->second.stamp().precedes(members[b].mark->second.stamp());
    });

    std::vector<bool> dropped(members.size(), false);
    for (std::size_t candidate : candidates) {
        const Member& member = members[candidate];
        dropped[candidate] = true;
        size -= member.size + (count > 1 ? 1 : 0);
        --count;
        if (!member.valid) --invalidKeys;
        if (!fits()) continue;
        SharedChoices copy = shell;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!dropped[i]) copy.marks.emplace_hint(copy.marks.end(), *members[i].mark);
        }
        // The sum decides where to stop; the copy returned is the one that was written and checked.
        if (choicesFit(copy)) return copy;
    }
    return std::nullopt;
}

}  // namespace voxwell::core::ModelRowCodec
