// A recording library for the tool tests: a few realistic recordings (the user, named,
// automatically recognised, suggested and unnamed speakers; shared and summary-only recordings;
// tags; a summary with key points and action groups), simple matching, and hooks to make it fail.
#pragma once

#include "VoxwellMCP/protocol/MCPLibrary.h"
#include "VoxwellMCP/protocol/Snippet.h"
#include "VoxwellMCP/protocol/ToolError.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace voxwell::mcp::testing {

// The parse result is dereferenced unchecked, so the text must be a well-formed UUID literal.
inline platform::Uuid uuid(const char* text) { return *platform::Uuid::parse(text); }

/// A turn whose words share its range evenly; words are split at single spaces.
inline core::Turn turn(std::int64_t ordinal, std::optional<std::string> speaker, double start, double end,
                       const std::string& text, bool overlap = false) {
    std::vector<std::string> pieces;
    // Each pass takes the text up to the next space, or up to the end when none is left; `next +
    // 1` then exceeds the size and ends the loop. Because `at` may equal the size, an empty text
    // still gives one empty piece, and " " gives two.
    for (std::size_t at = 0, next; at <= text.size(); at = next + 1) {
        next = text.find(' ', at);
        if (next == std::string::npos) next = text.size();
        pieces.push_back(text.substr(at, next - at));
    }
    core::Turn out;
    out.id = core::Turn::stableID(ordinal);
    out.speakerKey = std::move(speaker);
    out.range = core::TimeRange(start, end);
    out.hasOverlap = overlap;
    // There is at least one piece, so the divisor is never zero. "Good morning, everyone." over 0
    // to 4.2 has three words, so each gets 1.4 seconds: 0 to 1.4, 1.4 to 2.8, 2.8 to 4.2.
    const double step = (end - start) / static_cast<double>(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        out.words.push_back({pieces[i], core::TimeRange(start + step * static_cast<double>(i),
                                                        start + step * static_cast<double>(i + 1)),
                             overlap});
    }
    return out;
}

inline core::TranscriptDocument document(std::vector<core::Turn> turns) {
    core::TranscriptDocument out;
    // The flat word list repeats the words of the turns in turn order. It has to be filled before
    // `turns` is moved from below, or there would be nothing left to copy.
    for (const core::Turn& t : turns) out.words.insert(out.words.end(), t.words.begin(), t.words.end());
    out.turns = std::move(turns);
    out.language = "en";
    out.asrModelID = "test-asr";
    return out;
}

inline const char* planningID = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";
inline const char* sharedID = "0A1B2C3D-4E5F-4061-8273-A4B5C6D7E8F9";
inline const char* bankID = "C0FFEE00-1234-4567-89AB-CDEF01234567";

/// Dana's planning meeting: four speakers of every kind, tags, a summary with groups of actions.
inline MCPTranscript planningMeeting() {
    MCPRecordingSummary s;
    s.id = uuid(planningID);
    // This title, the overview and one action item's owner contain line breaks, so output that
    // must stay on one line has to fold them.
    s.title = "Quarterly planning\nwith the team";
    s.createdAt = platform::Instant{1741080600};  // 2025-03-04T09:30:00Z
    s.duration = 1830.5;
    s.tags = {"\U0001F680 Launch", "Work"};
    s.language = "English";
    s.device = "Dana's MacBook Pro";
    s.speakers = {
        {"S1", 1, "Dana", MCPNameStatus::named, std::nullopt, true, std::nullopt},
        {"S2", 2, "Sam Lee", MCPNameStatus::autoLabelled, std::nullopt, false, std::nullopt},
        {"S3", 3, "Speaker 3", MCPNameStatus::suggested, "Priya", false, std::nullopt},
        {"S4", 4, "Speaker 4", MCPNameStatus::unnamed, std::nullopt, false, std::nullopt},
    };
    MCPGeneratedSummary g;
    g.overview = "We agreed to ship\nthe beta   on 14 March.";
    // Two key points stand against a single list of details, so code that pairs them up meets a
    // shorter second list.
    g.keyPoints = {"Beta ships on 14 March", "Pricing stays as it is"};
    g.keyPointDetails = {{"QA signs off on the 12th", "Marketing drafts the note"}};
    g.decisions = {"Ship the beta to the waiting list"};
    g.actionItems = {{"Send the beta build", "Sam"}, {"Book the launch room", std::nullopt},
                     {"Write release notes", " Dana\nR. "}};
    g.actionGroups = {{"Before launch", 2}};
    g.madeOn = "Dana's MacBook Pro";
    g.autoNames = {"Sam Lee"};
    s.generated = g;
    // The turns include one with no speaker, one flagged as overlapping, and one whose text is a
    // lone space, which becomes two empty words.
    return {s, document({
                   turn(0, "S1", 0, 4.2, "Good morning, everyone."),
                   turn(1, "S2", 4.5, 9, "Morning. The beta build is ready.", true),
                   turn(2, "S3", 9.5, 12, "Great."),
                   turn(3, std::nullopt, 12.5, 14, "(laughter)"),
                   turn(4, "S1", 15, 16, " "),
                   turn(5, "S4", 20, 25.75, "Let's ship the beta on the 14th."),
               })};
}

/// Shared by Alex as a summary only: no speakers, no transcript, an out-of-date summary.
inline MCPTranscript sharedSummary() {
    MCPRecordingSummary s;
    s.id = uuid(sharedID);
    s.title = "Design review";
    s.titleIsAuto = true;
    s.createdAt = platform::Instant{1740990000};  // 2025-03-03T08:20:00Z
    s.duration = 600;
    s.sharedBy = "Alex\nMorgan";
    s.summaryOnly = true;
    MCPGeneratedSummary g;
    g.overview = "The new onboarding screens were reviewed.";
    g.writtenBy = "Alex Morgan";
    g.outOfDate = true;
    s.generated = g;
    return {s, document({})};
}

/// A long call without a summary, with a speaker the table does not know.
inline MCPTranscript bankCall() {
    MCPRecordingSummary s;
    s.id = uuid(bankID);
    s.title = "Call with the bank";
    s.createdAt = platform::Instant{1740470400};  // 2025-02-25T08:00:00Z
    s.duration = 4000;
    s.tags = {"Finance"};
    // Only "A" is in the table; the turn by "B" below has a key with no entry. That turn also
    // starts at 3700 seconds, past one hour, so its time needs an hours part (1:01:40).
    s.speakers = {{"A", 1, "Dana", MCPNameStatus::named, std::nullopt, true, std::nullopt}};
    return {s, document({
                   turn(0, "A", 5, 9, "Hello, I'd like to ask about the beta loan."),
                   turn(1, "B", 3700, 3725, "Certainly."),
               })};
}

// Both operations answer from the public fields, which a test may replace before calling. The
// mutex covers only the remembered query, so the fields must not be changed while another thread
// is calling.
class FakeRecordingLibrary : public MCPLibrary {
public:
    std::vector<MCPTranscript> recordingsNewestFirst{planningMeeting(), sharedSummary(), bankCall()};
    std::vector<std::string> tagNames{"\U0001F680 Launch", "Finance", "Work"};
    /// Thrown by both operations when set.
    std::function<void()> failure;

    MCPRecordingPage recordings(const MCPRecordingQuery& query) override {
        // Counted before the hook runs, so calls that fail are included.
        ++calls;
        {
            // The query is stored before the hook can throw, so a failed call can still be
            // inspected. The lock ends with this block, which lets the hook itself call query()
            // without deadlocking.
            std::lock_guard lock(mutex_);
            lastQuery = query;
        }
        if (failure) failure();
        MCPRecordingPage page;
        // The tag is checked against `tagNames`, not against the recordings. An unknown tag
        // returns early with the list of known ones; a known tag that no recording carries gives
        // an ordinary page with total 0.
        if (query.tag && std::none_of(tagNames.begin(), tagNames.end(), [&](const std::string& tag) {
                return platform::lowercased(tag) == platform::lowercased(*query.tag);
            })) {
            page.knownTags = tagNames;
            return page;
        }
        std::vector<MCPRecordingSummary> matches;
        for (const MCPTranscript& recording : recordingsNewestFirst) {
            if (matchesQuery(recording, query)) matches.push_back(withSnippet(recording, query));
        }
        // The total counts matches before paging. With three matches, offset 1 and limit 1, it is
        // 3 while the page holds just the second. An offset at or past the total gives no items; a
        // negative one must not be passed, as it would become a huge index.
        page.total = static_cast<std::int64_t>(matches.size());
        for (std::int64_t i = query.offset; i < page.total && i < query.offset + query.limit; ++i) {
            page.items.push_back(matches[static_cast<std::size_t>(i)]);
        }
        return page;
    }

    std::shared_ptr<const MCPTranscript> transcript(const platform::Uuid& id) override {
        ++calls;
        if (failure) failure();
        for (const MCPTranscript& recording : recordingsNewestFirst) {
            // Hands out a fresh copy, so the result stays valid and unchanged if the test later
            // edits the list.
            if (recording.summary.id == id) return std::make_shared<const MCPTranscript>(recording);
        }
        return nullptr;
    }

    std::optional<MCPRecordingQuery> query() const {
        std::lock_guard lock(mutex_);
        return lastQuery;
    }

    std::atomic<int> calls{0};

private:
    static bool matchesQuery(const MCPTranscript& recording, const MCPRecordingQuery& query) {
        const MCPRecordingSummary& s = recording.summary;
        // The range includes `from` and excludes `to`: a recording created exactly at `from` is
        // kept, one created exactly at `to` is dropped.
        if (query.from && s.createdAt < *query.from) return false;
        if (query.to && !(s.createdAt < *query.to)) return false;
        if (query.tag && std::none_of(s.tags.begin(), s.tags.end(), [&](const std::string& tag) {
                return platform::lowercased(tag) == platform::lowercased(*query.tag);
            })) {
            return false;
        }
        // The generated summary is not searched, so "onboarding", which occurs only in the shared
        // recording's overview, finds nothing. The line break keeps the title's last word from
        // running into the transcript.
        const std::string haystack = platform::lowercased(s.title + "\n" + recording.document.plainText());
        // Every term must occur, as a plain substring, and no terms at all matches everything.
        // Terms are compared as given, so they must arrive in lower case: "Beta" would never match
        // the lower-cased text.
        return std::all_of(query.terms.begin(), query.terms.end(),
                           [&](const std::string& term) { return haystack.find(term) != std::string::npos; });
    }

    static MCPRecordingSummary withSnippet(const MCPTranscript& recording, const MCPRecordingQuery& query) {
        // Works on a copy, so the snippet for one query never sticks to the stored recording.
        MCPRecordingSummary s = recording.summary;
        Snippet::SpeakerTable speakers;
        for (const MCPSpeaker& speaker : s.speakers) speakers.emplace(speaker.key, speaker);
        s.snippet = Snippet::make(recording.document, query.terms, speakers);
        return s;
    }

    // Mutable so that the const query() can lock it.
    mutable std::mutex mutex_;
    // Empty until recordings() is first called, then overwritten by each call; transcript() leaves
    // it alone.
    std::optional<MCPRecordingQuery> lastQuery;
};

}  // namespace voxwell::mcp::testing
