/*
 * Reads, writes and compares the shared choices and finds their highest revision. Reading goes
 * from the whole object down to one helper for each kind of part, passing the coding path along so
 * that an error can name the place where it arose. Writing mirrors this with one function for each
 * piece, which toJSON puts together. Equality treats texts as sameText does, not byte by byte.
 */
#include "VoxwellCore/contracts/SharedChoices.h"

#include <algorithm>
#include <utility>

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

using mcp::JSONValue;

namespace {

SharedChoices::ListPart listFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    SharedChoices::ListPart list;
    list.rev = reader.int64("rev");
    list.by = reader.uuid("by");
    // Missing rows leave the list empty, while "rev" and "by" are required.
    if (const JSONValue* rows = reader.present("rows")) list.rows = elementsAt(*rows, reader.path("rows"), stringAt);
    // An out-of-range wait is pulled to the nearest limit and does not fail the read: 2000 becomes
    // 1440, -5 becomes 0, and a missing one is 0.
    list.waitMin = std::clamp<std::int64_t>(reader.optionalInt64("waitMin").value_or(0), 0,
                                            SharedChoices::ListPart::maxWaitMin);
    return list;
}

SharedChoices::Mark markFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    // The values fill the fields by position, so their order here must follow the declaration in
    // Mark.
    return SharedChoices::Mark{reader.int64("rev"), reader.uuid("by"), reader.boolean("gone")};
}

SharedChoices::PromptPart promptFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    return SharedChoices::PromptPart{reader.int64("rev"), reader.uuid("by"), reader.optionalString("text")};
}

bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Order counts, and lists of different lengths are unequal because both ends are given.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const std::string& x, const std::string& y) { return sameText(x, y); });
}

}  // namespace

bool operator==(const SharedChoices::ListPart& a, const SharedChoices::ListPart& b) {
    return a.rev == b.rev && a.by == b.by && sameTexts(a.rows, b.rows) && a.waitMin == b.waitMin;
}

bool operator==(const SharedChoices::PromptPart& a, const SharedChoices::PromptPart& b) {
    return a.rev == b.rev && a.by == b.by && sameOptionalText(a.text, b.text);
}

bool operator==(const SharedChoices& a, const SharedChoices& b) {
    // Both maps are in text order, so equal maps pair their members in turn.
    const auto sameMark = [](const SharedChoices::Marks::value_type& x, const SharedChoices::Marks::value_type& y) {
        return x.second == y.second && sameText(x.first, y.first);
    };
    return a.v == b.v && a.list == b.list && a.prompt == b.prompt &&
           std::equal(a.marks.begin(), a.marks.end(), b.marks.begin(), b.marks.end(), sameMark);
}

std::int64_t SharedChoices::highestRev() const noexcept {
    // An absent part counts as 0; a present one by its own revision, negative or not.
    const std::int64_t listRev = list ? list->rev : 0;
    const std::int64_t promptRev = prompt ? prompt->rev : 0;
    std::int64_t markRev = 0;
    for (auto mark = marks.begin(); mark != marks.end(); ++mark) {
        // The first mark sets the start in place of 0, so negative revisions count as they are:
        // with a list at -4, a prompt at -6 and marks at -5 and -3 the result is -3, where a start
        // at 0 would give 0.
        markRev = mark == marks.begin() ? mark->second.rev : std::max(markRev, mark->second.rev);
    }
    return std::max({listRev, promptRev, markRev});
}

JSONValue SharedChoices::listJSON(const ListPart& list) {
    JSONValue::Array rows;
    rows.reserve(list.rows.size());
    for (const std::string& row : list.rows) rows.emplace_back(row);
    JSONValue::Object object;
    object.set("rev", list.rev);
    object.set("by", list.by.text());
    object.set("rows", std::move(rows));
    object.set("waitMin", list.waitMin);
    return object;
}

JSONValue SharedChoices::markJSON(const Mark& mark) {
    JSONValue::Object object;
    object.set("rev", mark.rev);
    object.set("by", mark.by.text());
    object.set("gone", mark.gone);
    return object;
}

JSONValue SharedChoices::promptJSON(const PromptPart& prompt) {
    JSONValue::Object object;
    object.set("rev", prompt.rev);
    object.set("by", prompt.by.text());
    // An absent text leaves the key out, whereas an empty text is written, so the two stay
    // distinct.
    if (prompt.text) object.set("text", *prompt.text);
    return object;
}

JSONValue SharedChoices::toJSON() const {
    JSONValue::Object object;
    object.set("v", v);
    if (list) object.set("list", listJSON(*list));
    JSONValue::Object markObject;
    for (const auto& [key, mark] : marks) markObject.set(key, markJSON(mark));
    // Written even when there are no marks, unlike the list and the prompt: empty choices give "v"
    // and an empty "marks" object.
    object.set("marks", std::move(markObject));
    if (prompt) object.set("prompt", promptJSON(*prompt));
    return object;
}

SharedChoices SharedChoices::fromJSON(const JSONValue& value) {
    const CodingPath at = CodingPath::root();
    const JSONObjectReader reader(value, at);
    SharedChoices choices;
    // A missing version reads as 1; any other number is kept as it stands, without a check.
    choices.v = reader.optionalInt64("v").value_or(1);
    if (const JSONValue* list = reader.present("list")) choices.list = listFrom(*list, reader.path("list"));
    if (const JSONValue* marks = reader.present("marks")) {
        const CodingPath marksAt = reader.path("marks");
        // The map compares keys by NFC form and emplacing never overwrites, so of two keys with
        // the same form the first one read stays. A wrong hint costs only time, not the order of
        // the map.
        for (const auto& [key, mark] : objectAt(*marks, marksAt).members()) {
            // Our own writer emits the keys in order, so the hint is usually right.
            choices.marks.emplace_hint(choices.marks.end(), key, markFrom(mark, marksAt / key));
        }
    }
    if (const JSONValue* prompt = reader.present("prompt")) choices.prompt = promptFrom(*prompt, reader.path("prompt"));
    return choices;
}

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::SharedChoices::Stamp>::operator()(
    const voxwell::core::SharedChoices::Stamp& stamp) const noexcept {
    // Covers the same two fields as Stamp's equality, so equal stamps hash alike.
    std::size_t seed = std::hash<std::int64_t>{}(stamp.rev);
    voxwell::core::hashCombine(seed, std::hash<voxwell::platform::Uuid>{}(stamp.by));
    return seed;
}
