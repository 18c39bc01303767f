// The stand-in app's library over the sample folder and over small folders written by the test.
#include "voxwell_app/FolderLibrary.h"

#include "support/HelperProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

namespace voxwell::app {
namespace {

namespace fs = std::filesystem;
// Tests FolderLibrary in two settings. The Library tests read the repository's sample folder, so
// their titles, counts and snippets depend on those files and must change with them. The
// FolderLibraryFiles tests write small recordings into a sandbox, which lets them control spelling
// and damage exactly. Both kinds pass a callback that gathers the problems the library reports
// while it loads, and most then compare the outcome of a query.
const fs::path samples = fs::path(VOXWELL_SOURCE_DIR) / "samples" / "library";

// Keeps the page's order, so comparing the result checks the sorting as well as the selection.
std::vector<std::string> titles(const mcp::MCPRecordingPage& page) {
    std::vector<std::string> result;
    for (const auto& item : page.items) result.push_back(item.title);
    return result;
}

class Library : public ::testing::Test {
protected:
    mcp::MCPRecordingPage query(mcp::MCPRecordingQuery q) { return library.recordings(q); }
    // Must stay declared before the library: members are built in this order, and the library can
    // report problems from its constructor.
    std::vector<std::string> problems;
    FolderLibrary library{samples, [this](const std::string& line) { problems.push_back(line); }};
};

TEST_F(Library, ReadsTheSamplesNewestFirst) {
    EXPECT_TRUE(problems.empty());
    const auto page = query({});
    EXPECT_EQ(page.total, 3);
    EXPECT_EQ(titles(page), (std::vector<std::string>{"Coffee with Priya", "Q3 planning offsite",
                                                      "Call with the hardware supplier"}));
    // Known tags and snippets are absent from a plain query; later tests show what brings them.
    EXPECT_FALSE(page.knownTags);
    EXPECT_FALSE(page.items[0].snippet);
}

TEST_F(Library, Filters) {
    struct Case {
        const char* what;
        mcp::MCPRecordingQuery query;
        std::vector<std::string> titles;
        // Counts all matches before paging, so it can be larger than the number of titles.
        std::int64_t total;
    };
    mcp::MCPRecordingQuery terms;
    terms.terms = {"onboarding", "priya"};
    mcp::MCPRecordingQuery missing;
    // One of the two words occurs in no recording together with the other, so nothing may match:
    // terms are joined by "and".
    missing.terms = {"onboarding", "budget"};
    mcp::MCPRecordingQuery speaker;
    // Part of the name in another letter case is enough.
    speaker.speaker = "SA";  // Sam is recognised by voice: matches
    mcp::MCPRecordingQuery guess;
    guess.speaker = "morgan";  // only a guess: no match
    mcp::MCPRecordingQuery tag;
    tag.tag = "planning";  // stored as "🗓️ Planning"
    mcp::MCPRecordingQuery emojiTag;
    emojiTag.tag = "☕ chats";
    mcp::MCPRecordingQuery range;
    range.from = platform::Instant{1771891200};  // 2026-02-24T00:00:00Z
    // This lies 15 minutes before the coffee recording was created, so only the offsite falls
    // within the range.
    range.to = platform::Instant{1772440200};    // 2026-03-02T08:30:00Z
    mcp::MCPRecordingQuery edges;
    edges.from = platform::Instant{1772110800};  // 2026-02-26T13:00:00Z, the offsite's creation
    edges.to = platform::Instant{1772441100};    // 2026-03-02T08:45:00Z, the coffee's creation
    mcp::MCPRecordingQuery paged;
    // Of the three recordings, newest first, skipping one and taking one leaves the offsite, while
    // the total stays 3.
    paged.offset = 1;
    paged.limit = 1;
    const Case cases[] = {
        {"every term", terms, {"Coffee with Priya"}, 1},
        {"a term missing", missing, {}, 0},
        {"recognised speaker", speaker, {"Q3 planning offsite"}, 1},
        {"guessed speaker", guess, {}, 0},
        {"tag without its emoji", tag, {"Q3 planning offsite"}, 1},
        {"tag with its emoji", emojiTag, {"Coffee with Priya"}, 1},
        {"from inclusive, to exclusive", range, {"Q3 planning offsite"}, 1},
        {"created exactly at from is in, exactly at to is out", edges, {"Q3 planning offsite"}, 1},
        {"second page", paged, {"Q3 planning offsite"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto page = query(c.query);
        EXPECT_EQ(titles(page), c.titles);
        EXPECT_EQ(page.total, c.total);
    }
}

TEST_F(Library, SearchWordsBringASnippet) {
    mcp::MCPRecordingQuery q;
    q.terms = {"microphone"};
    const auto page = query(q);
    // Asserted, not just expected, because the lines below index the first item and read through
    // its snippet.
    ASSERT_EQ(page.items.size(), 1u);
    ASSERT_TRUE(page.items[0].snippet);
    EXPECT_EQ(page.items[0].snippet->speaker, "Priya");
    EXPECT_NE(page.items[0].snippet->text.find("microphone"), std::string::npos);
}

TEST_F(Library, AnUnknownTagListsTheKnownOnes) {
    mcp::MCPRecordingQuery q;
    q.tag = "holidays";
    const auto page = query(q);
    EXPECT_TRUE(page.items.empty());
    // Tags come back as stored, emoji included. The expected order is that of the code points: D,
    // W, U+2615, U+1F5D3.
    EXPECT_EQ(page.knownTags, (std::vector<std::string>{"Design", "Work", "☕ Chats", "🗓️ Planning"}));
}

TEST_F(Library, TranscriptsByID) {
    const auto shared = library.transcript(*platform::Uuid::parse("c3d4e5f6-a7b8-4c9d-8e0f-1a2b3c4d5e6f"));
    ASSERT_TRUE(shared);
    // A recording shared as a summary only is still found, but carries no turns.
    EXPECT_TRUE(shared->summary.summaryOnly);
    EXPECT_TRUE(shared->document.turns.empty());
    // This ID is in capitals and the one above in small letters; both spellings must parse and
    // find their recording.
    const auto long_ = library.transcript(*platform::Uuid::parse("0B9E7F5A-1C2D-4E3F-9A8B-7C6D5E4F3A2B"));
    ASSERT_TRUE(long_);
    EXPECT_GT(long_->summary.duration, 3600);
    EXPECT_GT(long_->document.turns.size(), 100u);
    EXPECT_FALSE(library.transcript(platform::Uuid::random()));
}

TEST(FolderLibraryFiles, SearchesFindCanonicallyEquivalentSpellings) {
    test::HelperSandbox sandbox;
    const fs::path folder = sandbox.root() / "library";
    fs::create_directories(folder);
    // Stored decomposed (e + U+0301), asked for precomposed (U+00E9 and U+00C9), and the other way round.
    std::ofstream(folder / "a.recording.json")
        << "{\"id\":\"6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E5F\",\"title\":\"Caf\u0065\u0301 with Jose\u0301\","
           "\"created_at\":\"2026-01-01T00:00:00Z\",\"duration\":5,\"tags\":[\"Re\u0301sume\u0301\"],"
           "\"speakers\":[{\"key\":\"S1\",\"ordinal\":1,\"name\":\"Jose\u0301\",\"status\":\"named\",\"is_user\":false}]}";
    // Has no tags or speakers, and the check for problems below shows that such a file is still
    // accepted.
    std::ofstream(folder / "b.recording.json")
        << "{\"id\":\"6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E50\",\"title\":\"Na\u00efve plans\","
           "\"created_at\":\"2026-01-02T00:00:00Z\",\"duration\":5}";
    std::vector<std::string> problems;
    FolderLibrary library(folder, [&](const std::string& line) { problems.push_back(line); });
    // The message is evaluated only on failure, so front() is never called on an empty list.
    ASSERT_TRUE(problems.empty()) << problems.front();

    mcp::MCPRecordingQuery speaker;
    // Differs from the stored name in case as well as in form, so a match needs both differences
    // to be ignored.
    speaker.speaker = "JOS\u00C9";
    mcp::MCPRecordingQuery term;
    term.terms = {"caf\u00e9"};
    mcp::MCPRecordingQuery tag;
    tag.tag = "r\u00e9sum\u00e9";
    mcp::MCPRecordingQuery decomposed;
    decomposed.terms = {"nai\u0308ve"};
    // The expected titles use the stored spelling: the search may normalise its comparison, but
    // the returned text stays unchanged.
    for (const auto& [what, query, title] :
         {std::tuple{"speaker", speaker, "Caf\u0065\u0301 with Jose\u0301"},
          std::tuple{"term", term, "Caf\u0065\u0301 with Jose\u0301"},
          std::tuple{"tag", tag, "Caf\u0065\u0301 with Jose\u0301"},
          std::tuple{"decomposed term", decomposed, "Na\u00efve plans"}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(titles(library.recordings(query)), std::vector<std::string>{title});
    }
}

TEST(FolderLibraryFiles, BadFilesAreReportedAndSkipped) {
    test::HelperSandbox sandbox;
    const fs::path folder = sandbox.root() / "library";
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so each file is complete
    // before the library reads the folder.
    const auto write = [&](const char* name, const std::string& text) { std::ofstream(folder / name) << text; };
    const std::string good =
        R"({"id":"6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E5F","title":"Fine","created_at":"2026-01-01T00:00:00Z","duration":5})";
    write("good.recording.json", good);
    // Each of the next four files has one defect: broken JSON, no ID, a date that is no timestamp,
    // and a transcript path leading out of the folder.
    write("notjson.recording.json", "{");
    write("noid.recording.json", R"({"title":"x","created_at":"2026-01-01T00:00:00Z","duration":1})");
    write("baddate.recording.json",
          R"({"id":"6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E50","title":"x","created_at":"yesterday","duration":1})");
    write("escape.recording.json",
          R"({"id":"6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E51","title":"x","created_at":"2026-01-01T00:00:00Z","duration":1,"transcript":"../secret"})");
    // Just as broken, but without the .recording.json ending it is neither read nor reported, so
    // the count below is 4, not 5.
    write("ignored.json", "{");
    std::vector<std::string> problems;
    FolderLibrary library(folder, [&](const std::string& line) { problems.push_back(line); });
    EXPECT_EQ(library.size(), 1u);
    EXPECT_EQ(problems.size(), 4u);
    // Reports into the same list, so the missing folder adds the fifth problem and back() is its
    // message.
    FolderLibrary empty(sandbox.root() / "missing", [&](const std::string& line) { problems.push_back(line); });
    EXPECT_EQ(empty.size(), 0u);
    // A folder that cannot be listed is said so, not taken silently for an empty library.
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems.back(), (sandbox.root() / "missing").string() + ": No such file or directory");
}

}  // namespace
}  // namespace voxwell::app
