/*
 * Reads a folder of recordings into memory once and answers queries from that copy. The
 * constructor parses each record and its transcript, builds one normalised search text for it, and
 * sorts the records by date. Queries then walk that list in order, filter it with matches and copy
 * out the summaries of the wanted page. A record that fails is reported and skipped, so one bad
 * file does not hide the rest.
 */
#include "voxwell_app/FolderLibrary.h"

#include "VoxwellCore/transcript/TagName.h"
#include "VoxwellMCP/protocol/Snippet.h"
#include "voxwell_app/RecordingFile.h"
#include "platform/Files.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <map>
#include <set>

namespace voxwell::app {
namespace {

// Generous for an hour-long transcript with word timings.
constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

mcp::Snippet::SpeakerTable speakerTable(const mcp::MCPRecordingSummary& summary) {
    mcp::Snippet::SpeakerTable table;
    for (const mcp::MCPSpeaker& speaker : summary.speakers) table.emplace(speaker.key, speaker);
    return table;
}

/// A text as searches compare it: lower-cased and composed, so that canonically equivalent
/// spellings (a precomposed letter, or the letter and its combining mark) find each other.
std::string searchForm(std::string_view text) { return platform::nfc(platform::lowercased(text)); }

/// A tag name as it is compared: its words without the leading emoji, in search form.
std::string tagKey(std::string_view tag) { return searchForm(core::TagName::splitLeadingEmoji(tag).rest); }

// A speaker with another status, such as a name that is merely suggested, is not found by the
// speaker filter. The name is still part of the search text, so search words do find it.
bool isNameMatchable(const mcp::MCPSpeaker& speaker) {
    return speaker.status == mcp::MCPNameStatus::named || speaker.status == mcp::MCPNameStatus::autoLabelled;
}

}  // namespace

FolderLibrary::FolderLibrary(const std::filesystem::path& folder, const Problem& problem) {
    std::error_code error;
    const auto entries = platform::listDirectory(folder, error);
    // A mistyped or unreadable folder must not pass for a library without recordings.
    if (error) problem(folder.string() + ": " + error.message());
    // The set drops repeated tags and keeps them sorted. It compares exact spelling, so two tags
    // that differ in letter case both stay in the list.
    std::set<std::string> tags;
    for (const platform::DirectoryEntry& entry : entries) {
        if (!entry.name.ends_with(RecordingFile::suffix)) continue;
        const auto report = [&](const std::string& what) { problem(entry.name + ": " + what); };
        std::error_code readError;
        const auto bytes = platform::readFile(folder / entry.name, maxFileBytes, readError);
        if (!bytes) {
            report(readError.message());
            continue;
        }
        try {
            RecordingFile file = RecordingFile::fromJSON(mcp::JSONValue::parse(*bytes));
            mcp::MCPTranscript transcript{std::move(file.summary), {}};
            // A record that names no transcript keeps an empty document and can still be found by
            // its title and speakers. One that names a transcript which cannot be read is left out
            // altogether.
            if (file.transcriptFile) {
                const auto document = platform::readFile(folder / *file.transcriptFile, maxFileBytes, readError);
                if (!document) {
                    report(*file.transcriptFile + ": " + readError.message());
                    continue;
                }
                transcript.document = core::TranscriptDocument::decode(*document);
            }
            // The line breaks keep the fields apart: a search word cannot match the end of the
            // title joined to the start of a name.
            std::string search = transcript.summary.title;
            for (const mcp::MCPSpeaker& speaker : transcript.summary.speakers) search += "\n" + speaker.name;
            search += "\n" + transcript.document.plainText();
            // Tags are collected after the transcript has decoded, so a record dropped for a bad
            // transcript adds none to the list.
            for (const std::string& tag : transcript.summary.tags) tags.insert(tag);
            recordings_.push_back(Recording{std::make_shared<const mcp::MCPTranscript>(std::move(transcript)),
                                            searchForm(search)});
        } catch (const std::exception& failure) {
            report(failure.what());
        }
    }
    // Recordings made at the same moment keep the order of the directory listing, because the sort
    // is stable.
    std::stable_sort(recordings_.begin(), recordings_.end(), [](const Recording& a, const Recording& b) {
        return a.transcript->summary.createdAt.secondsSince1970 > b.transcript->summary.createdAt.secondsSince1970;
    });
    tags_.assign(tags.begin(), tags.end());
}

// The filters are joined by "and", and one that is not set lets everything through. The start date
// is included and the end date is not: from 1 March to 2 March takes a recording made at 00:00 on
// 1 March but not one made at 00:00 on 2 March.
bool FolderLibrary::matches(const Recording& recording, const mcp::MCPRecordingQuery& query) const {
    const mcp::MCPRecordingSummary& summary = recording.transcript->summary;
    if (query.from && summary.createdAt < *query.from) return false;
    if (query.to && !(summary.createdAt < *query.to)) return false;
    if (query.tag) {
        const std::string wanted = tagKey(*query.tag);
        if (std::none_of(summary.tags.begin(), summary.tags.end(),
                         [&](const std::string& tag) { return tagKey(tag) == wanted; })) {
            return false;
        }
    }
    if (query.speaker) {
        const std::string wanted = searchForm(*query.speaker);
        if (std::none_of(summary.speakers.begin(), summary.speakers.end(), [&](const mcp::MCPSpeaker& speaker) {
                return isNameMatchable(speaker) && searchForm(speaker.name).find(wanted) != std::string::npos;
            })) {
            return false;
        }
    }
    // With no search words this is true, so the filters above decide alone.
    return std::all_of(query.terms.begin(), query.terms.end(), [&](const std::string& term) {
        return recording.searchText.find(searchForm(term)) != std::string::npos;
    });
}

mcp::MCPRecordingPage FolderLibrary::recordings(const mcp::MCPRecordingQuery& query) {
    mcp::MCPRecordingPage page;
    // A tag that no recording has gives an empty page with the known tags, so the caller can tell
    // a wrong tag from a search without hits.
    if (query.tag) {
        const std::string wanted = tagKey(*query.tag);
        if (std::none_of(tags_.begin(), tags_.end(), [&](const std::string& tag) { return tagKey(tag) == wanted; })) {
            page.knownTags = tags_;
            return page;
        }
    }
    // Negative values count as 0. A limit of 0 gives no items but still the total.
    const std::int64_t offset = std::max<std::int64_t>(query.offset, 0);
    const std::int64_t limit = std::max<std::int64_t>(query.limit, 0);
    for (const Recording& recording : recordings_) {
        if (!matches(recording, query)) continue;
        // Every match is counted, also those outside the page, so the loop runs to the end. With
        // offset 20, limit 10 and 35 matches, positions 20 to 29 are returned and the total is 35.
        const std::int64_t position = page.total++;
        // Subtracting is safe from overflow here because position is at least offset by then;
        // offset + limit could overflow for very large values.
        if (position < offset || position - offset >= limit) continue;
        const mcp::MCPTranscript& transcript = *recording.transcript;
        // A copy, because the snippet belongs to this query while the stored record is shared
        // between requests.
        mcp::MCPRecordingSummary item = transcript.summary;
        if (!query.terms.empty()) {
            item.snippet = mcp::Snippet::make(transcript.document, query.terms, speakerTable(transcript.summary));
        }
        page.items.push_back(std::move(item));
    }
    return page;
}

// Looks through the list from the newest, so if two files carry the same id the newer recording is
// given. An unknown id gives null.
std::shared_ptr<const mcp::MCPTranscript> FolderLibrary::transcript(const platform::Uuid& id) {
    for (const Recording& recording : recordings_) {
        if (recording.transcript->summary.id == id) return recording.transcript;
    }
    return nullptr;
}

}  // namespace voxwell::app
