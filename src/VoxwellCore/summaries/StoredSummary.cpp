/*
 * Sorts stored summary bytes into kinds by parsing the JSON, checking the version and only then
 * decoding the whole record; parse and decoding errors become a kind of their own.
 */
#include "VoxwellCore/summaries/StoredSummary.h"

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

StoredSummary StoredSummary::read(std::optional<std::string_view> bytes) {
    if (!bytes) return none();
    try {
        const mcp::JSONValue json = mcp::JSONValue::parse(*bytes);
        // Must come before the full decoding, which could reject a later format and make it look
        // damaged.
        if (RecordingSummary::Header::fromJSON(json).v >= 2) return newer();
        RecordingSummary record = RecordingSummary::fromJSON(json);
        if (record.status == RecordingSummary::Status::declined) return declined(std::move(record));
        return ready(std::move(record));
    } catch (const mcp::JSONParseError&) {
        return unreadable();
    } catch (const DecodingError&) {
        return unreadable();
    }
}

std::optional<std::string> StoredSummary::readyTitle() const {
    // The factories give every ready summary a record, so testing the kind first makes the
    // dereference valid.
    if (kind_ != Kind::ready || !record_->title) return std::nullopt;
    std::string title = SummaryText::collapsedWhitespace(*record_->title);
    if (title.empty()) return std::nullopt;
    return title;
}

}  // namespace voxwell::core
