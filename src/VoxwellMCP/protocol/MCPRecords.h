// The records that cross the recording library interface: the query of list_recordings, the page
// of recordings that answers it, and one recording's transcript. Plain values built by the app and
// read by the server and the tool texts; immutable once handed over, so any thread may read them.
#pragma once

#include "VoxwellCore/transcript/TranscriptDocument.h"
#include "platform/Instant.h"
#include "platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::mcp {

/// How a speaker's name was decided.
enum class MCPNameStatus {
    named,         // given by a person: the user, or the person in namedBy
    autoLabelled,  // recognised automatically by voice, not confirmed
    suggested,     // unnamed, with the app's guess in suggestedName
    unnamed,       // no name and no guess
};

constexpr std::string_view rawValue(MCPNameStatus status) {
    switch (status) {
        case MCPNameStatus::named: return "named";
        case MCPNameStatus::autoLabelled: return "autoLabelled";
        case MCPNameStatus::suggested: return "suggested";
        case MCPNameStatus::unnamed: return "unnamed";
    }
    return "unnamed";
}

/// Exact and case-sensitive: "autolabelled" names no status.
constexpr std::optional<MCPNameStatus> parseMCPNameStatus(std::string_view text) {
    for (const auto status : {MCPNameStatus::named, MCPNameStatus::autoLabelled, MCPNameStatus::suggested,
                              MCPNameStatus::unnamed}) {
        if (rawValue(status) == text) return status;
    }
    return std::nullopt;
}

struct MCPSpeaker {
    /// The speaker key the transcript's turns carry.
    std::string key;
    /// Speakers are listed in this order; a suggested speaker is labelled "Speaker <ordinal>".
    std::int64_t ordinal = 0;
    std::string name;
    MCPNameStatus status = MCPNameStatus::unnamed;
    std::optional<std::string> suggestedName;
    bool isUser = false;
    /// Whose naming applies when it is not the user's (the sender of a shared recording).
    std::optional<std::string> namedBy;

    friend bool operator==(const MCPSpeaker&, const MCPSpeaker&) = default;
};

/// The first line of a recording that matches the search words.
struct MCPSnippet {
    /// Where the matching turn starts, seconds from the start of the recording.
    double start = 0;
    /// The speaker's label as transcript lines show it.
    std::optional<std::string> speaker;
    /// A window of the line's text around the match.
    std::string text;

    friend bool operator==(const MCPSnippet&, const MCPSnippet&) = default;
};

struct MCPActionItem {
    std::string text;
    std::optional<std::string> owner;

    friend bool operator==(const MCPActionItem&, const MCPActionItem&) = default;
};

/// The next `count` action items, in list order, belong under `title`.
struct MCPActionGroup {
    std::optional<std::string> title;
    std::int64_t count = 0;

    friend bool operator==(const MCPActionGroup&, const MCPActionGroup&) = default;
};

/// The summary a language model wrote for a recording.
struct MCPGeneratedSummary {
    std::string overview;
    std::vector<std::string> keyPoints;
    /// Entry i holds the detail lines of key point i; a missing entry means none.
    std::vector<std::vector<std::string>> keyPointDetails;
    std::vector<std::string> decisions;
    std::vector<MCPActionItem> actionItems;
    std::vector<MCPActionGroup> actionGroups;
    /// The device the summary was written on.
    std::optional<std::string> madeOn;
    /// Names in the summary that were recognised automatically (they can be wrong).
    std::vector<std::string> autoNames;
    /// The transcript or speaker names changed after the summary was written.
    bool outOfDate = false;
    /// Some of the conversation was left out of the summary.
    bool partial = false;
    /// On whose device it was written, for a shared recording; absent means the user.
    std::optional<std::string> writtenBy;

    friend bool operator==(const MCPGeneratedSummary&, const MCPGeneratedSummary&) = default;
};

/// One recording as listed.
struct MCPRecordingSummary {
    platform::Uuid id;
    std::string title;
    bool titleIsAuto = false;
    platform::Instant createdAt;
    /// Length in seconds.
    double duration = 0;
    /// Tag names; shared recordings have none.
    std::vector<std::string> tags;
    std::optional<std::string> language;
    std::optional<std::string> device;
    std::vector<MCPSpeaker> speakers;
    /// The first matching line, when the query had search words.
    std::optional<MCPSnippet> snippet;
    std::optional<MCPGeneratedSummary> generated;
    /// The sender, for a recording another person shared with the user.
    std::optional<std::string> sharedBy;
    /// Shared as a summary only, without a transcript.
    bool summaryOnly = false;

    friend bool operator==(const MCPRecordingSummary&, const MCPRecordingSummary&) = default;
};

/// What list_recordings asks the library for.
struct MCPRecordingQuery {
    /// Lower-cased search words; every one must appear.
    std::vector<std::string> terms;
    std::optional<std::string> speaker;
    /// Earliest creation time, inclusive.
    std::optional<platform::Instant> from;
    /// Creation time limit, exclusive.
    std::optional<platform::Instant> to;
    std::optional<std::string> tag;
    /// How many matching recordings to skip (0 or more).
    std::int64_t offset = 0;
    /// How many to return at most (1 to 50).
    std::int64_t limit = 20;

    friend bool operator==(const MCPRecordingQuery&, const MCPRecordingQuery&) = default;
};

/// The answer to a query.
struct MCPRecordingPage {
    /// The matches from the query's offset on, at most its limit, in the order shown to the model.
    std::vector<MCPRecordingSummary> items;
    /// All matching recordings, not just this page.
    std::int64_t total = 0;
    /// Present only when the query's tag names no existing tag: then every existing tag name.
    std::optional<std::vector<std::string>> knownTags;
};

/// One recording with its transcript; the turns carry the keys of `summary.speakers`.
struct MCPTranscript {
    MCPRecordingSummary summary;
    core::TranscriptDocument document;
};

}  // namespace voxwell::mcp
