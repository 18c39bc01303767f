// The record the app keeps for the summary of one recording: a ready summary or a declined attempt,
// with where, how and from what it was made. Cut to its limits and written as versioned JSON before
// it is stored. A plain value: any thread may use its own copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/summaries/ActionGrouping.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Instant.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct SummaryOutcome;

struct RecordingSummary {
    enum class Status { ready, declined };
    enum class DeclineReason { refused, guardrail, language };
    enum class Method { structured, plainText, notesOnly };
    enum class How { automatic, asked };  // "auto", "asked"

    using ActionItem = core::ActionItem;
    using ActionGroup = core::ActionGroup;
    using KeyPointGroup = core::KeyPointGroup;
    using ActionItemGroup = core::ActionItemGroup;

    /// Who and what made the summary.
    struct Provenance {
        platform::Uuid device;
        std::string channel;
        std::string provider;
        std::string model;
        std::string inputs;
        std::int64_t inputsVersion = 0;
        std::int64_t promptVersion = 0;
        std::optional<std::string> prompt;
        std::int64_t madeAt = 0;  // milliseconds since 1970-01-01 00:00 UTC
        How how = How::automatic;

        /// `madeAt` is the date in whole milliseconds, halves away from zero; a date beyond the
        /// range of milliseconds gives its nearest end, and NaN gives 0.
        static Provenance make(platform::Uuid device, std::string channel, std::string provider, std::string model,
                               std::string inputs, std::int64_t inputsVersion, std::int64_t promptVersion,
                               std::optional<std::string> prompt, platform::Instant date, How how);
        platform::Instant madeAtDate() const;

        mcp::JSONValue toJSON() const;
        /// Throws DecodingError.
        static Provenance fromJSON(const mcp::JSONValue& value, const CodingPath& path);

        friend bool operator==(const Provenance& a, const Provenance& b);
    };

    /// The version and status alone, read before the rest so that a later format is told apart
    /// from a damaged one.
    struct Header {
        std::int64_t v = 0;
        std::optional<std::string> status;

        /// Throws DecodingError.
        static Header fromJSON(const mcp::JSONValue& value);
    };

    static constexpr std::int64_t currentVersion = 1;
    static constexpr std::size_t titleLimit = 60;
    static constexpr std::size_t overviewLimit = 1200;
    static constexpr std::size_t listLimit = 20;
    static constexpr std::size_t itemLimit = 300;
    static constexpr std::size_t detailLimit = 12;
    static constexpr std::size_t ownerLimit = 60;

    std::int64_t v = currentVersion;
    Status status = Status::ready;
    std::optional<DeclineReason> declined;
    std::optional<std::string> title;
    std::string overview;
    std::vector<std::string> keyPoints;
    std::optional<std::vector<std::vector<std::string>>> keyPointDetails;
    std::vector<std::string> decisions;
    std::vector<ActionItem> actionItems;
    std::optional<std::vector<ActionGroup>> actionGroups;
    std::optional<bool> partial;
    std::string method;
    Provenance by;

    static RecordingSummary ready(std::optional<std::string> title, std::string overview,
                                  std::vector<std::string> keyPoints,
                                  std::optional<std::vector<std::vector<std::string>>> keyPointDetails,
                                  std::vector<std::string> decisions, std::vector<ActionItem> actionItems,
                                  std::optional<std::vector<ActionGroup>> actionGroups, std::optional<bool> partial,
                                  Method method, Provenance by);
    static RecordingSummary declinedRecord(DeclineReason reason, Method method, Provenance by);
    /// The record of a summariser run's outcome; no limit is applied.
    static RecordingSummary from(const SummaryOutcome& outcome, Provenance by);

    /// The flat items and stored groups of grouped items (see flattenActionGroups).
    static FlatActionItems flattenActionGroups(const std::vector<ActionItemGroup>& groups) {
        return core::flattenActionGroups(groups);
    }

    /// The record cut to its limits.
    RecordingSummary sanitised() const;
    /// The stored bytes: compact JSON of `sanitised()` with sorted keys.
    std::string encoded() const;

    mcp::JSONValue toJSON() const;
    /// The record as stored, no limit applied. Throws DecodingError.
    static RecordingSummary fromJSON(const mcp::JSONValue& value);

    /// `method` as a Method; nothing when the text names none.
    std::optional<Method> methodValue() const;
    /// The details of key point `index`; empty when there are none or the index is out of range.
    std::vector<std::string> detailsForPoint(std::int64_t index) const;
    std::vector<KeyPointGroup> keyPointGroups() const;
    bool hasDetails() const;
    std::vector<ActionItemGroup> actionItemGroups() const;
    bool hasGroupTitles() const;

    friend bool operator==(const RecordingSummary& a, const RecordingSummary& b);
};

std::string_view rawValue(RecordingSummary::Status status);
std::string_view rawValue(RecordingSummary::DeclineReason reason);
std::string_view rawValue(RecordingSummary::Method method);
std::string_view rawValue(RecordingSummary::How how);
std::optional<RecordingSummary::Status> parseRecordingSummaryStatus(std::string_view text);
std::optional<RecordingSummary::DeclineReason> parseRecordingSummaryDeclineReason(std::string_view text);
std::optional<RecordingSummary::Method> parseRecordingSummaryMethod(std::string_view text);
std::optional<RecordingSummary::How> parseRecordingSummaryHow(std::string_view text);

}  // namespace voxwell::core
