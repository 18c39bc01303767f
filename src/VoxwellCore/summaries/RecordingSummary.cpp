/*
 * Builds, limits, compares and stores the record kept of a summary run, whether it produced a
 * summary or was declined. A SummaryOutcome enters through `from`, which hands it to `ready` or
 * `declinedRecord`; the record leaves through `encoded`, which applies the length and count limits
 * on a copy before it turns it into JSON, and comes back through `fromJSON`, which applies none.
 * Points and their details, like action items and their groups, are stored as separate lists that
 * belong together by position, so the views and `sanitised` join them into groups first and work
 * on those. The enumerations travel as fixed texts, and the two directions of that mapping must
 * stay in step.
 */
#include "VoxwellCore/summaries/RecordingSummary.h"

#include <algorithm>
#include <array>
#include <utility>

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/base/RawValueJSON.h"
#include "VoxwellCore/summaries/SummaryOutcome.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/Saturating.h"
#include "platform/Unicode.h"

namespace voxwell::core {

using mcp::JSONValue;
using TextLists = std::vector<std::vector<std::string>>;

// Raw texts

std::string_view rawValue(RecordingSummary::Status status) {
    switch (status) {
        case RecordingSummary::Status::ready: return "ready";
        case RecordingSummary::Status::declined: return "declined";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer;
    // the result is then an empty text.
    return {};
}

std::string_view rawValue(RecordingSummary::DeclineReason reason) {
    switch (reason) {
        case RecordingSummary::DeclineReason::refused: return "refused";
        case RecordingSummary::DeclineReason::guardrail: return "guardrail";
        case RecordingSummary::DeclineReason::language: return "language";
    }
    return {};
}

std::string_view rawValue(RecordingSummary::Method method) {
    switch (method) {
        case RecordingSummary::Method::structured: return "structured";
        case RecordingSummary::Method::plainText: return "plainText";
        case RecordingSummary::Method::notesOnly: return "notesOnly";
    }
    return {};
}

std::string_view rawValue(RecordingSummary::How how) {
    switch (how) {
        // The stored text differs from the enumerator's name, since `auto` is a C++ keyword and
        // can't name one. Records already written hold "auto", so renaming the enumerator must
        // leave this text alone.
        case RecordingSummary::How::automatic: return "auto";
        case RecordingSummary::How::asked: return "asked";
    }
    return {};
}

std::optional<RecordingSummary::Status> parseRecordingSummaryStatus(std::string_view text) {
    using S = RecordingSummary::Status;
    // The cases to try are listed by hand, here and in the three parsers below. An enumerator
    // added to `rawValue` but not to its array would be written by `toJSON` and then not be
    // recognised when the record is read back.
    return caseWithRawValue(std::array{S::ready, S::declined}, text);
}

std::optional<RecordingSummary::DeclineReason> parseRecordingSummaryDeclineReason(std::string_view text) {
    using R = RecordingSummary::DeclineReason;
    return caseWithRawValue(std::array{R::refused, R::guardrail, R::language}, text);
}

std::optional<RecordingSummary::Method> parseRecordingSummaryMethod(std::string_view text) {
    using M = RecordingSummary::Method;
    return caseWithRawValue(std::array{M::structured, M::plainText, M::notesOnly}, text);
}

std::optional<RecordingSummary::How> parseRecordingSummaryHow(std::string_view text) {
    using H = RecordingSummary::How;
    return caseWithRawValue(std::array{H::automatic, H::asked}, text);
}

namespace {

// The stored texts of the enumerations; a text no case has is corrupt data.
RecordingSummary::Status statusAt(const JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "Status", &parseRecordingSummaryStatus);
}

RecordingSummary::DeclineReason declineReasonAt(const JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "DeclineReason", &parseRecordingSummaryDeclineReason);
}

RecordingSummary::How howAt(const JSONValue& value, const CodingPath& at) {
    return enumFromJSON(value, at, "How", &parseRecordingSummaryHow);
}

}  // namespace

// Provenance

RecordingSummary::Provenance RecordingSummary::Provenance::make(platform::Uuid device, std::string channel,
                                                                std::string provider, std::string model,
                                                                std::string inputs, std::int64_t inputsVersion,
                                                                std::int64_t promptVersion,
                                                                std::optional<std::string> prompt,
                                                                platform::Instant date, How how) {
    // Saturating: a date the host got wrong must not become an undefined conversion.
    const std::int64_t madeAt = platform::saturatingRound(date.secondsSince1970 * 1000.0);
    // Filled by position: three of the fields are 64-bit integers and four are plain strings, so
    // two swapped arguments would still compile. The date is kept in whole milliseconds: 12.3456
    // seconds become 12345.6 and are stored as 12346.
    return Provenance{device,        std::move(channel), std::move(provider), std::move(model), std::move(inputs),
                      inputsVersion, promptVersion,      std::move(prompt),   madeAt,           how};
}

// Gives the date back only to the millisecond: a stored 12346 yields 12.346 seconds, even if
// `make` was given 12.3456. Compare `madeAt` values rather than dates that have not been through
// this rounding.
platform::Instant RecordingSummary::Provenance::madeAtDate() const {
    return platform::Instant{static_cast<double>(madeAt) / 1000.0};
}

JSONValue RecordingSummary::Provenance::toJSON() const {
    JSONValue::Object members;
    members.set("channel", channel);
    members.set("device", device.text());
    members.set("how", rawValue(how));
    members.set("inputs", inputs);
    members.set("inputsVersion", inputsVersion);
    members.set("madeAt", madeAt);
    members.set("model", model);
    // An absent prompt leaves the key out instead of writing a null; `fromJSON` reads this key as
    // optional to match.
    if (prompt) members.set("prompt", *prompt);
    members.set("promptVersion", promptVersion);
    members.set("provider", provider);
    return members;
}

RecordingSummary::Provenance RecordingSummary::Provenance::fromJSON(const JSONValue& value, const CodingPath& path) {
    const JSONObjectReader reader(value, path, {.inexactInteger = InexactInteger::mismatched});
    // The device and how are checked before the texts: a record faulty there and in a text reports them.
    const platform::Uuid device = reader.uuid("device");
    const How how = reader.member("how", "How", howAt);
    // Braced initialisers are evaluated from left to right, so the members are read in the order
    // written here. Reordering them would change which fault is met first in a record that has
    // several.
    return Provenance{device,
                      reader.string("channel"),
                      reader.string("provider"),
                      reader.string("model"),
                      reader.string("inputs"),
                      reader.int64("inputsVersion"),
                      reader.int64("promptVersion"),
                      reader.optionalString("prompt"),
                      reader.int64("madeAt"),
                      how};
}

// Texts are compared through `sameText` and not with the byte comparison of std::string, so a text
// field added later needs the same treatment to keep equality uniform.
bool operator==(const RecordingSummary::Provenance& a, const RecordingSummary::Provenance& b) {
    return a.device == b.device && sameText(a.channel, b.channel) && sameText(a.provider, b.provider) &&
           sameText(a.model, b.model) && sameText(a.inputs, b.inputs) && a.inputsVersion == b.inputsVersion &&
           a.promptVersion == b.promptVersion && sameOptionalText(a.prompt, b.prompt) && a.madeAt == b.madeAt &&
           a.how == b.how;
}

// Header

RecordingSummary::Header RecordingSummary::Header::fromJSON(const JSONValue& value) {
    const CodingPath root = CodingPath::root();
    const JSONObjectReader reader(value, root, {.inexactInteger = InexactInteger::mismatched});
    // The status stays a plain text here, so a header with a status this code has no case for can
    // still be read, where the full `fromJSON` treats it as corrupt. No other member is looked at.
    return Header{reader.int64("v"), reader.optionalString("status")};
}

// Building

RecordingSummary RecordingSummary::ready(std::optional<std::string> title, std::string overview,
                                         std::vector<std::string> keyPoints,
                                         std::optional<TextLists> keyPointDetails, std::vector<std::string> decisions,
                                         std::vector<ActionItem> actionItems,
                                         std::optional<std::vector<ActionGroup>> actionGroups,
                                         std::optional<bool> partial, Method method, Provenance by) {
    // Positional as well: the empty third field is the decline reason, which a ready record does
    // not have. The method is stored as its text, not as the enumerator.
    return RecordingSummary{currentVersion,
                            Status::ready,
                            std::nullopt,
                            std::move(title),
                            std::move(overview),
                            std::move(keyPoints),
                            std::move(keyPointDetails),
                            std::move(decisions),
                            std::move(actionItems),
                            std::move(actionGroups),
                            partial,
                            std::string(rawValue(method)),
                            std::move(by)};
}

// Carries no content at all: the title, details, groups and partial mark are absent, while the
// overview and the lists are empty. The absent ones are left out of the JSON, and the empty ones
// are still written.
RecordingSummary RecordingSummary::declinedRecord(DeclineReason reason, Method method, Provenance by) {
    return RecordingSummary{currentVersion, Status::declined, reason,       std::nullopt, "",
                            {},             std::nullopt,     {},           {},           std::nullopt,
                            std::nullopt,   std::string(rawValue(method)), std::move(by)};
}

RecordingSummary RecordingSummary::from(const SummaryOutcome& outcome, Provenance by) {
    if (const auto* declined = std::get_if<SummaryOutcome::Declined>(&outcome.value)) {
        return declinedRecord(declined->reason, declined->method, std::move(by));
    }
    const auto& ready = std::get<SummaryOutcome::Ready>(outcome.value);
    const SummaryDraftValue& draft = ready.draft;
    std::optional<std::vector<ActionGroup>> groups;
    // A draft without groups gives an absent list rather than an empty one, so `toJSON` leaves the
    // key out.
    if (!draft.actionGroups.empty()) groups = draft.actionGroups;
    // The draft is only borrowed, so its texts are copied. Limits are not applied yet; that waits
    // until `encoded`. A run that is not partial is stored as absent, never as false, and since
    // equality tells those two apart, a record built by hand with false would differ from this
    // one.
    return RecordingSummary::ready(draft.title, draft.overview, draft.keyPoints, trimmedDetails(draft.keyPointDetails),
                                   draft.decisions, draft.actionItems, std::move(groups),
                                   ready.partial ? std::optional<bool>(true) : std::nullopt, ready.method,
                                   std::move(by));
}

// Views

std::optional<RecordingSummary::Method> RecordingSummary::methodValue() const {
    // Empty when the stored text names none of the known methods; callers have to expect that even
    // from a record that was read without error.
    return parseRecordingSummaryMethod(method);
}

// Details belong to the point with the same index, and their list may be absent or shorter than
// the points. With three points and one list of details, index 0 gives that list, while 1, 2 and a
// negative index give an empty one.
std::vector<std::string> RecordingSummary::detailsForPoint(std::int64_t index) const {
    if (!keyPointDetails || index < 0 || static_cast<std::uint64_t>(index) >= keyPointDetails->size()) return {};
    return (*keyPointDetails)[static_cast<std::size_t>(index)];
}

// The points decide how many groups there are: a point without details gets an empty list, and
// detail lists past the last point are left out.
std::vector<KeyPointGroup> RecordingSummary::keyPointGroups() const {
    std::vector<KeyPointGroup> groups;
    groups.reserve(keyPoints.size());
    for (std::size_t i = 0; i < keyPoints.size(); ++i) {
        groups.push_back(KeyPointGroup{keyPoints[i], detailsForPoint(static_cast<std::int64_t>(i))});
    }
    return groups;
}

// A list made up only of empty lists counts as having no details, so the mere presence of
// `keyPointDetails` does not answer this question.
bool RecordingSummary::hasDetails() const {
    return keyPointDetails && std::any_of(keyPointDetails->begin(), keyPointDetails->end(),
                                          [](const std::vector<std::string>& details) { return !details.empty(); });
}

std::vector<ActionItemGroup> RecordingSummary::actionItemGroups() const {
    return groupActionItems(actionItems, actionGroups);
}

// Builds the groups, with copies of their contents, on each call; a caller that also needs the
// groups does better to fetch them once and look at their titles itself.
bool RecordingSummary::hasGroupTitles() const {
    const std::vector<ActionItemGroup> groups = actionItemGroups();
    return std::any_of(groups.begin(), groups.end(), [](const ActionItemGroup& group) { return group.title.has_value(); });
}

// Limits

namespace {

// The first `limit` characters, trimmed, when the text is longer; the text itself otherwise.
std::string cut(std::string text, std::size_t limit) {
    // One walk that stops at the limit: the prefix is the whole text exactly when it is short enough.
    const std::string_view prefix = platform::graphemePrefix(text, limit);
    // A text within the limit is returned untouched, surrounding whitespace included, which is why
    // both ways of calling this clean the text first.
    if (prefix.size() == text.size()) return text;
    // The cut can fall just after a space: "ab cd" at a limit of 3 leaves "ab ", which becomes
    // "ab", so the result may be shorter than the limit. The prefix is a view into `text`, hence
    // the copy into a new string before `text` goes away.
    return std::string(SummaryText::trimmedWhitespace(prefix));
}

// Collapsing comes first so that runs of whitespace don't use up the limit: "a  b" with two spaces
// fits a limit of 3 as "a b", while cutting first would leave only "a".
std::string collapsedAndCut(std::string_view text, std::size_t limit) {
    return cut(SummaryText::collapsedWhitespace(text), limit);
}

std::optional<std::string> nonEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

// Works on a copy and leaves this record as it was. The version, status, decline reason, partial
// mark, method and provenance are not touched below and pass through unchanged.
RecordingSummary RecordingSummary::sanitised() const {
    RecordingSummary result = *this;
    // A title of nothing but whitespace becomes absent, not empty.
    if (title) result.title = nonEmpty(collapsedAndCut(*title, titleLimit));
    // Only trimmed at the ends, not collapsed like the other texts, so line breaks between
    // paragraphs of the overview survive.
    result.overview = cut(std::string(SummaryText::trimmedWhitespace(overview)), overviewLimit);

    std::vector<KeyPointGroup> points;
    for (const KeyPointGroup& group : keyPointGroups()) {
        // The limit counts points that were kept, not points looked at. With a limit of 2, the
        // points "a", " ", "b", "c" give "a" and "b".
        if (points.size() == listLimit) break;
        std::string point = collapsedAndCut(group.point, itemLimit);
        // Leaving out an empty point takes its details with it. Working on groups is what keeps
        // the rest aligned: points "a", " ", "c" with details x, y, z become "a", "c" with x, z,
        // where filtering the points alone would have given y to "c".
        if (point.empty()) continue;
        std::vector<std::string> details;
        for (const std::string& detail : group.details) {
            if (details.size() == detailLimit) break;
            std::string kept = collapsedAndCut(detail, itemLimit);
            if (!kept.empty()) details.push_back(std::move(kept));
        }
        points.push_back(KeyPointGroup{std::move(point), std::move(details)});
    }
    // The copy still holds the old points, so they are cleared before the kept ones go in. Both
    // lists grow by one in each step of the loop and so stay parallel.
    result.keyPoints.clear();
    TextLists details;
    for (KeyPointGroup& group : points) {
        result.keyPoints.push_back(std::move(group.point));
        details.push_back(std::move(group.details));
    }
    result.keyPointDetails = trimmedDetails(details);

    result.decisions.clear();
    for (const std::string& decision : decisions) {
        if (result.decisions.size() == listLimit) break;
        std::string kept = collapsedAndCut(decision, itemLimit);
        if (!kept.empty()) result.decisions.push_back(std::move(kept));
    }

    // Items count against one budget across groups, after the empty ones are dropped.
    std::size_t budget = listLimit;
    std::vector<ActionItemGroup> groups;
    for (const ActionItemGroup& group : actionItemGroups()) {
        ActionItemGroup kept{std::nullopt, {}};
        for (const ActionItem& item : group.items) {
            // At a limit of 5, groups with 3, 4 and 2 usable items keep 3, 2 and 0. Because a
            // group stops at the remaining budget, the unsigned subtraction below can't wrap
            // around.
            if (kept.items.size() == budget) break;
            std::string text = collapsedAndCut(item.text, itemLimit);
            if (text.empty()) continue;
            std::optional<std::string> owner;
            // An owner that is blank after cleaning becomes absent, and the item itself stays.
            if (item.owner) owner = nonEmpty(collapsedAndCut(*item.owner, ownerLimit));
            kept.items.push_back(ActionItem{std::move(text), std::move(owner)});
        }
        budget -= kept.items.size();
        // Group titles follow the limit for items, not the one for the summary's title. A group
        // that kept no items is still passed on to the flattening.
        if (group.title) kept.title = nonEmpty(collapsedAndCut(*group.title, itemLimit));
        groups.push_back(std::move(kept));
    }
    // Items and groups are replaced together, since `actionItemGroups` reads the one by means of
    // the other; new items with the old groups would no longer match.
    FlatActionItems flat = flattenActionGroups(groups);
    result.actionItems = std::move(flat.items);
    result.actionGroups = std::move(flat.groups);
    return result;
}

// JSON

namespace {

JSONValue textArray(const std::vector<std::string>& texts) {
    JSONValue::Array array;
    array.reserve(texts.size());
    for (const std::string& text : texts) array.emplace_back(text);
    return array;
}

template <typename T>
JSONValue recordArray(const std::vector<T>& records) {
    JSONValue::Array array;
    array.reserve(records.size());
    for (const T& record : records) array.push_back(record.toJSON());
    return array;
}

// Has the shape of an element reader, so that `fromJSON` can pass it to `optionalElements` and
// read a list of lists.
std::vector<std::string> textsAt(const JSONValue& value, const CodingPath& path) {
    return elementsAt(value, path, stringAt);
}

}  // namespace

// Writes the record as it stands, without limits; `encoded` is the way to get the limited form.
// Optional members are left out when absent, but a list that is present and empty is written as an
// empty array, so the two remain distinct.
JSONValue RecordingSummary::toJSON() const {
    JSONValue::Object members;
    if (actionGroups) members.set("actionGroups", recordArray(*actionGroups));
    members.set("actionItems", recordArray(actionItems));
    members.set("by", by.toJSON());
    members.set("decisions", textArray(decisions));
    if (declined) members.set("declined", rawValue(*declined));
    if (keyPointDetails) {
        JSONValue::Array lists;
        lists.reserve(keyPointDetails->size());
        for (const std::vector<std::string>& list : *keyPointDetails) lists.push_back(textArray(list));
        members.set("keyPointDetails", std::move(lists));
    }
    members.set("keyPoints", textArray(keyPoints));
    members.set("method", method);
    members.set("overview", overview);
    if (partial) members.set("partial", *partial);
    members.set("status", rawValue(status));
    if (title) members.set("title", *title);
    members.set("v", v);
    return members;
}

// What is read back from this text can differ from the record it was called on, because long texts
// are cut and blank entries dropped on the way.
std::string RecordingSummary::encoded() const { return sanitised().toJSON().encoded(); }

RecordingSummary RecordingSummary::fromJSON(const JSONValue& value) {
    const CodingPath root = CodingPath::root();
    const JSONObjectReader reader(value, root, {.inexactInteger = InexactInteger::mismatched});
    RecordingSummary record;
    record.v = reader.int64("v");
    record.status = reader.member("status", "Status", statusAt);
    record.declined = reader.optionalMember("declined", declineReasonAt);
    record.title = reader.optionalString("title");
    record.overview = reader.string("overview");
    record.keyPoints = reader.elements("keyPoints", stringAt);
    record.keyPointDetails = reader.optionalElements("keyPointDetails", textsAt);
    record.decisions = reader.elements("decisions", stringAt);
    record.actionItems = reader.elements("actionItems", ActionItem::fromJSON);
    record.actionGroups = reader.optionalElements("actionGroups", ActionGroup::fromJSON);
    record.partial = reader.optionalBoolean("partial");
    // Kept as plain text and not checked against the known methods, unlike the status, so a record
    // with an unfamiliar method still loads and keeps that text when written again.
    record.method = reader.string("method");
    record.by = reader.member("by", "Dictionary<String, Any>", Provenance::fromJSON);
    return record;
}

bool operator==(const RecordingSummary& a, const RecordingSummary& b) {
    const auto sameDetails = [](const std::optional<TextLists>& x, const std::optional<TextLists>& y) {
        // Two absent lists are equal, but an absent one and an empty one are not. The check on `x`
        // also guards both dereferences, as the two are known by then to be present or absent
        // together.
        return x.has_value() == y.has_value() && (!x || SummaryText::sameTextLists(*x, *y));
    };
    return a.v == b.v && a.status == b.status && a.declined == b.declined && sameOptionalText(a.title, b.title) &&
           sameText(a.overview, b.overview) && SummaryText::sameTexts(a.keyPoints, b.keyPoints) &&
           sameDetails(a.keyPointDetails, b.keyPointDetails) && SummaryText::sameTexts(a.decisions, b.decisions) &&
           a.actionItems == b.actionItems && a.actionGroups == b.actionGroups && a.partial == b.partial &&
           sameText(a.method, b.method) && a.by == b.by;
}

}  // namespace voxwell::core
