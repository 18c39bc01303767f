// What the bytes kept for a recording's summary hold: a ready or declined record, nothing, a record
// of a later format version, or bytes that are no readable record. Reading never fails. A plain
// value: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/summaries/RecordingSummary.h"

namespace voxwell::core {

class StoredSummary {
public:
    enum class Kind { ready, declined, none, newer, unreadable };

    static StoredSummary ready(RecordingSummary record) { return StoredSummary(Kind::ready, std::move(record)); }
    static StoredSummary declined(RecordingSummary record) { return StoredSummary(Kind::declined, std::move(record)); }
    static StoredSummary none() { return StoredSummary(Kind::none, std::nullopt); }
    static StoredSummary newer() { return StoredSummary(Kind::newer, std::nullopt); }
    static StoredSummary unreadable() { return StoredSummary(Kind::unreadable, std::nullopt); }

    /// The version is read first, so that a later format is "newer" rather than "unreadable";
    /// a record of version 1 or below is returned exactly as stored, with no limit applied.
    /// Absent bytes are "none"; empty bytes are "unreadable".
    static StoredSummary read(std::optional<std::string_view> bytes);

    Kind kind() const { return kind_; }
    /// The record of a ready or declined summary.
    const std::optional<RecordingSummary>& record() const { return record_; }
    /// A ready summary's title with its whitespace collapsed; nothing when it is empty or absent.
    std::optional<std::string> readyTitle() const;
    bool exists() const { return kind_ != Kind::none; }

    friend bool operator==(const StoredSummary&, const StoredSummary&) = default;

private:
    StoredSummary(Kind kind, std::optional<RecordingSummary> record) : kind_(kind), record_(std::move(record)) {}

    Kind kind_;
    std::optional<RecordingSummary> record_;
};

}  // namespace voxwell::core
