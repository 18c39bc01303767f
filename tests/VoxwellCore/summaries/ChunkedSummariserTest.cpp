// The summariser through the app's whole road: turns, input, run seed, run, record, stored bytes
// and the bytes read back. Seeds were worked out with python3: the run seed is the first 16 hex
// digits of sha256("v1\n" + language + "\n" + rendered lines), each call seed is splitmix64's mix
// of (run seed + k * 0x9E3779B97F4A7C15), and a retry seed the mix of
// ((seed ^ 0xD1B54A32D192ED03) + 0x9E3779B97F4A7C15), all mod 2^64.

#include <gtest/gtest.h>

#include "ScriptedGenerator.h"
#include "SummaryHost.h"

namespace voxwell::core::testing {
namespace {

using Kind = ScriptedGenerator::CallKind;
using Progress = ChunkedSummariser::Progress;
using Method = RecordingSummary::Method;

// The heads are typed out here, while the tests take the instructions from SummaryPrompts, so
// rewording a prompt fails every full prompt comparison. Their lengths also enter the token sums
// below: this one is 46 characters and draftHead 55, so a longer head shifts the estimates as well
// as the text.
const std::string notesHead = "Take notes on this part of the conversation:\n\n";
const std::string combineHead = "Combine these notes, in order:\n\n";
const std::string draftHead = "Summarise the conversation these notes were taken on:\n\n";
const std::string titleHead = "Write a title of at most 6 words for the conversation these notes were taken on:\n\n";
// It ends in a comma because the inputs key follows it directly. The keys stand in alphabetical
// order, as they do in the stored bytes, which are compared character by character.
const std::string provenanceJSON =
    R"("channel":"test","device":"00000000-0000-4000-8000-000000000001","how":"asked",)";

// One generation as it should reach the model. The sampling is Random with 0.9 throughout, so a
// row gives just the seed.
struct Expected {
    GenerationPurpose purpose;
    std::string instructions;
    std::string prompt;
    std::int64_t maxResponseTokens;
    double temperature;
    std::uint64_t seed;
    bool guarded = true;  // false: a guided draft, sent without a guard
};

// Checks generations in order, retries included. Token counts are not among them; kindsOf and
// count look at those.
void expectCalls(const ScriptedGenerator& generator, const std::vector<Expected>& expected) {
    const std::vector<ScriptedGenerator::Call> calls = generator.generations();
    // A wrong count must end the loop before expected is indexed past its end. ASSERT_EQ returns
    // from this helper alone, so the calling test still runs its remaining checks.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("generation " + std::to_string(i + 1));
        const GenerationRequest& request = calls[i].request;
        // The guarded flag decides two things, the kind of call and the guard below. A guided
        // draft is expected as generateDraft with no guard at all, not with an empty one.
        EXPECT_EQ(calls[i].kind, expected[i].guarded ? Kind::generate : Kind::generateDraft);
        EXPECT_EQ(request.purpose, expected[i].purpose);
        EXPECT_EQ(request.instructions, expected[i].instructions);
        EXPECT_EQ(request.prompt, expected[i].prompt);
        EXPECT_EQ(request.maxResponseTokens, expected[i].maxResponseTokens);
        EXPECT_EQ(request.temperature, expected[i].temperature);
        EXPECT_EQ(request.sampling, GenerationSampling(Sampling::Random{0.9, expected[i].seed}));
        if (expected[i].guarded) {
            EXPECT_EQ(calls[i].guard, RepetitionGuard::standard());
        } else {
            EXPECT_EQ(calls[i].guard, std::nullopt);
        }
    }
}

// Takes the whole log, counts as well as generations, so a test can pin where each count falls
// between the model calls.
std::vector<Kind> kindsOf(const ScriptedGenerator& generator) {
    std::vector<Kind> kinds;
    for (const ScriptedGenerator::Call& call : generator.log()) kinds.push_back(call.kind);
    return kinds;
}

// The record parsed from the stored bytes must equal one built afresh from the outcome, so a field
// lost in writing or reading shows up here. Guidance is passed as the host holds it, blanks
// included, and not in its trimmed form.
void expectReadBack(const SummaryHost::Road& road, StoredSummary::Kind kind, const std::optional<std::string>& guidance) {
    EXPECT_EQ(road.read.kind(), kind);
    EXPECT_EQ(road.read.record(), RecordingSummary::from(road.outcome, SummaryHost::provenance(road.input, guidance)));
}

// Builds the "by" member without a comma on either side; the caller adds the one that follows. A
// prompt fragment goes between model and promptVersion to keep the key order, so it must bring its
// own trailing comma. Left empty, the prompt key is absent altogether.
std::string provenance(const std::string& fingerprint, const std::string& prompt = "") {
    return "\"by\":{" + provenanceJSON + "\"inputs\":\"" + fingerprint +
           R"(","inputsVersion":1,"madeAt":1700000000000,"model":"scripted",)" + prompt +
           R"("promptVersion":4,"provider":"fake"})";
}

// Two short turns fit in one chunk, so there is nothing to combine and the notes go straight to
// the draft. The labelled answer carries a TITLE line, which saves the title call: two generations
// in all.
TEST(ChunkedSummariserRoad, OneChunkWithFillersAndALabelledDraftWithItsTitle) {
    SummaryHost host;
    ScriptedGenerator& model = *host.generator;
    // Replies are used up in the order they are queued, one per generation, so they must follow
    // the run's call order. The outer blanks here test that notes are trimmed before they enter
    // the draft prompt.
    model.reply("  - Ann ships the beta on Friday\n- Ben writes the release notes\n");
    model.reply(
        "TITLE: **Beta launch**\nOVERVIEW: Ann and Ben plan the beta.\nPOINTS:\n- Release\n  - The beta ships on "
        "Friday\nDECISIONS:\n- Ship on Friday\nACTIONS:\n- Ben: write the release notes");

    // The fillers go before the prompt is built and the sentence gets its capital back: "Um, so we
    // ship" is expected as "So we ship".
    const SummaryHost::Road road = host.drive(
        {{"Ann", "Um, so we ship the beta on Friday."}, {"Ben", "Uh, I will write the release notes."}}, "en");

    const std::string note = "- Ann ships the beta on Friday\n- Ben writes the release notes";
    // Context 4096: the notes answer is 4096 / 8 = 512 tokens; the draft's room is far above 1024.
    expectCalls(model,
                {{GenerationPurpose::notes, SummaryPrompts::notesInstructions("en", false, std::nullopt),
                  notesHead + "Ann: So we ship the beta on Friday.\nBen: I will write the release notes.", 512, 0.4,
                  0x8113a2a9b2baa866ULL},
                 {GenerationPurpose::labelledText, SummaryPrompts::labelledDraftInstructions("en", false, std::nullopt),
                  draftHead + note, 1024, 0.4, 0x0cc531c64b7b5b75ULL}});
    // Each of the two calls is measured first, instructions and then prompt, since its answer
    // allowance depends on what they leave of the context.
    EXPECT_EQ(kindsOf(model), (std::vector<Kind>{Kind::instructionCount, Kind::promptCount, Kind::generate,
                                                 Kind::instructionCount, Kind::promptCount, Kind::generate}));
    EXPECT_EQ(host.progress, (std::vector<Progress>{Progress::preparing(), Progress::reading(1, 1),
                                                     Progress::finishing()}));
    // The gate is passed once per generation and not for token counts: the log has six entries, of
    // which two are generations.
    EXPECT_EQ(host.gateCalls, 2);
    EXPECT_TRUE(host.waits.empty());

    // The bold marks are gone from the title, the indented bullet has become a detail of the point
    // above it, and "Ben: write the release notes" is split into text and owner.
    SummaryDraftValue draft;
    draft.title = "Beta launch";
    draft.overview = "Ann and Ben plan the beta.";
    draft.keyPoints = {"Release"};
    // Details run parallel to keyPoints: entry 0 holds the details of point 0.
    draft.keyPointDetails = {{"The beta ships on Friday"}};
    draft.decisions = {"Ship on Friday"};
    draft.actionItems = {{"write the release notes", "Ben"}};
    // The last argument is the partial flag. When it is false the stored JSON has no partial key,
    // as the bytes below show.
    EXPECT_EQ(road.outcome, SummaryOutcome::ready(draft, Method::plainText, false));
    EXPECT_EQ(road.stored, R"({"actionItems":[{"owner":"Ben","text":"write the release notes"}],)" +
                               provenance("h1:28e4430fa89767f8707dae3bc93e0450") +
                               R"(,"decisions":["Ship on Friday"],"keyPointDetails":[["The beta ships on Friday"]],)"
                               R"("keyPoints":["Release"],"method":"plainText","overview":"Ann and Ben plan the beta.",)"
                               R"("status":"ready","title":"Beta launch","v":1})");
    expectReadBack(road, StoredSummary::Kind::ready, std::nullopt);
}

// With guided generation the draft comes back as a value instead of labelled text. This answer
// leaves its title unset, so a third call asks for one. Most of the answer is untidy on purpose,
// and the expected draft shows what each kind of untidiness turns into.
TEST(ChunkedSummariserRoad, GuidedDraftIsCleanedAndGetsATitleCall) {
    SummaryHost host;
    // The blanks around the guidance must not reach the instructions or the prompt hash, which is
    // taken from "Keep it short." alone.
    host.guidance = "  Keep it short.\t";
    ScriptedGenerator& model = *host.generator;
    model.info.supportsGuidedGeneration = true;
    model.reply("- Move on Monday\n- Ben books the van");
    SummaryDraftValue answer;
    answer.overview = "  We plan the move.\n";
    // "None" and the blank point are dropped, and their details must go with them, or later
    // details would slide under the wrong point. The fourth detail list has no point at all and
    // goes too. Within the first list, the blank entry and "nothing" are removed.
    answer.keyPoints = {" Move ", "None", "  "};
    answer.keyPointDetails = {{"  Boxes on Monday ", "", "nothing"}, {"orphan of none"}, {"orphan of blank"},
                              {"orphan beyond"}};
    answer.decisions = {"Rent a van", " ", "No decisions."};
    // Ann and Ben are the speakers. The prefix "Ann:" becomes an owner, "someone:" is cut without
    // giving one, and "Boss:" stays in the text because it names no speaker. Carl is no speaker
    // either, so that owner is dropped while the item stays.
    answer.actionItems = {{"book the van", std::nullopt},       {"  ", std::nullopt},
                          {"Ann: pack the kitchen", std::nullopt}, {"call movers", "Carl"},
                          {"someone: buy tape", std::nullopt},   {"Boss: sign the lease", "  "}};
    // Counts cover the items in order, 3 + 3 = 6. The blank second item falls in the first group,
    // so that group shrinks to 2 when the item is dropped. "**BEN**" is expected in the speaker's
    // own spelling, Ben.
    answer.actionGroups = {{"**BEN**", 3}, {std::nullopt, 3}};
    model.replyDraft(answer);
    // The label, the quotation marks and the closing full stop are all stripped, leaving "Moving
    // day".
    model.reply("Title: \"Moving day.\"");

    const SummaryHost::Road road = host.drive({{"Ann", "We move on Monday."}, {"Ben", "I will book the van."}},
                                              std::nullopt);

    const std::optional<std::string> guidance = "Keep it short.";
    const std::string note = "- Move on Monday\n- Ben books the van";
    expectCalls(model,
                {{GenerationPurpose::notes, SummaryPrompts::notesInstructions(std::nullopt, false, guidance),
                  notesHead + "Ann: We move on Monday.\nBen: I will book the van.", 512, 0.4, 0x25f25b718b0996c1ULL},
                 {GenerationPurpose::draft, SummaryPrompts::guidedDraftInstructions(std::nullopt, false, guidance),
                  draftHead + note, 1024, 0.4, 0x5ce8534cf1131cd3ULL, false},
                 {GenerationPurpose::title, SummaryPrompts::titleInstructions(std::nullopt), titleHead + note, 40, 0.4,
                  0xda55caec300b99e4ULL}});
    // The guided instructions are counted too, for the larger of the two draft instructions.
    EXPECT_EQ(kindsOf(model),
              (std::vector<Kind>{Kind::instructionCount, Kind::promptCount, Kind::generate, Kind::instructionCount,
                                 Kind::promptCount, Kind::instructionCount, Kind::generateDraft, Kind::generate}));
    // Notes, draft and title pass the gate. The title call is sent without a count before it, as
    // the log above shows.
    EXPECT_EQ(host.gateCalls, 3);

    SummaryDraftValue draft;
    draft.title = "Moving day";
    draft.overview = "We plan the move.";
    draft.keyPoints = {"Move"};
    draft.keyPointDetails = {{"Boxes on Monday"}};
    draft.decisions = {"Rent a van"};
    // This item names nobody and comes out with Ben, the title of its group. The next item lies in
    // the same group but keeps Ann, so an owner found in the text wins over the group.
    draft.actionItems = {{"book the van", "Ben"},
                         {"pack the kitchen", "Ann"},
                         {"call movers", std::nullopt},
                         {"buy tape", std::nullopt},
                         {"Boss: sign the lease", std::nullopt}};
    // The counts must still add up to the items kept, 2 + 3 = 5, or the groups would cover the
    // wrong items.
    draft.actionGroups = {{"Ben", 2}, {std::nullopt, 3}};
    EXPECT_EQ(road.outcome, SummaryOutcome::ready(draft, Method::structured, false));
    // The prompt hash is "p1:" and the first 16 hex digits of sha256("Keep it short.") (python3 hashlib).
    EXPECT_EQ(road.stored,
              R"({"actionGroups":[{"count":2,"title":"Ben"},{"count":3}],"actionItems":[{"owner":"Ben","text":"book the van"},)"
              R"({"owner":"Ann","text":"pack the kitchen"},{"text":"call movers"},{"text":"buy tape"},)"
              R"({"text":"Boss: sign the lease"}],)" +
                  provenance("h1:98f99651869133236dcec8b91132916d", R"("prompt":"p1:4cb81e5f01a99b39",)") +
                  R"(,"decisions":["Rent a van"],"keyPointDetails":[["Boxes on Monday"]],"keyPoints":["Move"],)"
                  R"("method":"structured","overview":"We plan the move.","status":"ready","title":"Moving day","v":1})");
    expectReadBack(road, StoredSummary::Kind::ready, host.guidance);
}

// Three lines of 1000 rendered characters against a chunk budget of 2000 - 1000 - 300 - 200 = 500:
// one line is estimated at 300 tokens and two at 601, so every chunk is one line; the first is
// measured at (46 + 1000) / 4 = 261 tokens.
ScriptedGenerator& longRunModel(SummaryHost& host) {
    // Call this before host.drive, since the settings shape the chunking. The reference is to the
    // host's own generator, so it must not outlive the host.
    ScriptedGenerator& model = *host.generator;
    model.info.contextSize = 2000;
    // A fixed count for any text keeps the sums in these tests independent of how the instructions
    // are worded.
    model.instructionCounter = [](std::string_view) { return 1000; };
    return model;
}

// Shows the two kinds of retry side by side. An answer cut for repetition is asked again with a
// new seed and temperature 0.7. A guardrail error is asked again with framed instructions, while
// seed and temperature stay the same. Each retry uses up one scripted reply, giving eight in all.
TEST(ChunkedSummariserRoad, ThreeChunksWithAReseedAFramedRetryAndOneCombine) {
    SummaryHost host;
    ScriptedGenerator& model = longRunModel(host);
    // The first answer streams into a third copy of one sentence, which the standard guard cuts.
    model.replyStreamed({"Ann lists all the a items.", "Ann lists all the a items. Ann lists all the a items.",
                         "Ann lists all the a items. Ann lists all the a items. Ann lists all the a items. More"});
    model.reply("- Ann lists the a items");
    model.fail(LanguageError::guardrail());
    model.reply("- Ben lists the b items");
    model.reply("- Ann closes with the c items");
    model.reply("- Ann and Ben list the a, b and c items");
    // There is no TITLE line, so a title call follows. "None" under DECISIONS and ACTIONS must
    // give empty lists, not an entry reading "None".
    model.reply("OVERVIEW: They listed the items.\nPOINTS:\n- Items in three parts\nDECISIONS:\nNone\nACTIONS:\nNone");
    model.reply("**Item lists**");

    const SummaryHost::Road road =
        host.drive({{"Ann", SummaryHost::longText('a')}, {"Ben", SummaryHost::longText('b')}, {"Ann", SummaryHost::longText('c')}}, "en");

    // The combine answer replaces the three separate notes in both later prompts. The draft
    // allowance of 500 is 2000 / 4, just as 1024 was 4096 / 4 in the first test.
    const std::string combined = "- Ann and Ben list the a, b and c items";
    const std::string notes = SummaryPrompts::notesInstructions("en", false, std::nullopt);
    // The draft prompt is (55 + 39) / 4 = 23 tokens: room 2000 - 1000 - 23 - 200 = 777, allowance 500.
    expectCalls(model,
                {{GenerationPurpose::notes, notes, notesHead + "Ann: " + SummaryHost::longText('a'), 300, 0.4, 0x783f00af6a73fc4aULL},
                 {GenerationPurpose::notes, notes, notesHead + "Ann: " + SummaryHost::longText('a'), 300, 0.7, 0xce9bda56051b12b3ULL},
                 {GenerationPurpose::notes, notes, notesHead + "Ben: " + SummaryHost::longText('b'), 300, 0.4, 0xe05efefb21a6ccebULL},
                 {GenerationPurpose::notes, SummaryPrompts::notesInstructions("en", true, std::nullopt),
                  notesHead + "Ben: " + SummaryHost::longText('b'), 300, 0.4, 0xe05efefb21a6ccebULL},
                 {GenerationPurpose::notes, notes, notesHead + "Ann: " + SummaryHost::longText('c'), 300, 0.4, 0xc47652590661e2baULL},
                 {GenerationPurpose::combine, SummaryPrompts::combineInstructions("en", false, std::nullopt),
                  combineHead + "- Ann lists the a items\n\n- Ben lists the b items\n\n- Ann closes with the c items",
                  300, 0.4, 0x2a8ba2ccd9eed006ULL},
                 {GenerationPurpose::labelledText, SummaryPrompts::labelledDraftInstructions("en", false, std::nullopt),
                  draftHead + combined, 500, 0.4, 0x8859624171c38ab3ULL},
                 {GenerationPurpose::title, SummaryPrompts::titleInstructions("en"), titleHead + combined, 40, 0.4,
                  0xa1afa16a0659c5ddULL}});
    // The framed and title instructions are sent without being counted.
    EXPECT_EQ(model.count(Kind::instructionCount), 3u);  // notes, combine and labelled draft, each once
    // Retries are not measured again: five notes calls need just three chunk counts.
    EXPECT_EQ(model.count(Kind::promptCount), 3u + 5u + 1u);  // chunks; prefix, notes, whole; draft
    // Progress follows chunks, not calls, so the two retries do not report their chunk a second
    // time.
    EXPECT_EQ(host.progress,
              (std::vector<Progress>{Progress::preparing(), Progress::reading(1, 3), Progress::reading(2, 3),
                                     Progress::reading(3, 3), Progress::combining(), Progress::finishing()}));
    // Retries do pass the gate: five notes calls, one combine, one draft and one title make 8.
    EXPECT_EQ(host.gateCalls, 8);
    EXPECT_TRUE(host.waits.empty());

    // No details are set, so the stored JSON omits keyPointDetails, whereas the empty decisions
    // and action items are written as [].
    SummaryDraftValue draft;
    draft.title = "Item lists";
    draft.overview = "They listed the items.";
    draft.keyPoints = {"Items in three parts"};
    EXPECT_EQ(road.outcome, SummaryOutcome::ready(draft, Method::plainText, false));
    EXPECT_EQ(road.stored, R"({"actionItems":[],)" + provenance("h1:ef99d8d7d67df6d6d823f9c29ffea9ae") +
                               R"(,"decisions":[],"keyPoints":["Items in three parts"],"method":"plainText",)"
                               R"("overview":"They listed the items.","status":"ready","title":"Item lists","v":1})");
    expectReadBack(road, StoredSummary::Kind::ready, std::nullopt);
}

// Follows a chunk that the model will not take in any form. The run goes on without it, and the
// result is marked partial. Refusal and guardrail errors are mixed in the script because both must
// lead down the same path.
TEST(ChunkedSummariserRoad, AChunkGivenUpInFramedHalvesLeavesAPartialNotesOnlyDraft) {
    SummaryHost host;
    ScriptedGenerator& model = longRunModel(host);
    model.reply("- Ann lists the d items");
    model.fail(LanguageError::refusal());
    model.fail(LanguageError::refusal());
    model.fail(LanguageError::guardrail());
    model.fail(LanguageError::refusal());
    model.reply("- Ann closes with the f items");
    model.reply("- Ann lists the d items\n- Ann closes with the f items");
    // This answer has no labels to parse. The draft is not asked for again; the combined notes
    // become the overview and the method becomes notesOnly, but a title is still requested.
    model.reply("Here is what they said: the d and f items.");
    model.reply("Lists of items.");

    const SummaryHost::Road road =
        host.drive({{"Ann", SummaryHost::longText('d')}, {"Ben", SummaryHost::longText('e')}, {"Ann", SummaryHost::longText('f')}}, "en");

    // The line is refused twice, the second time framed; then it halves between words nearest its
    // middle (199 words of weight 5 give |10k - 995| = 5 at k = 99 and k = 100, the earlier wins),
    // and each framed half is refused at once.
    const std::string framed = SummaryPrompts::notesInstructions("en", true, std::nullopt);
    // The halves start out framed, since the whole line was already refused without and with the
    // framing. Each half repeats the "Ben: " prefix and gets a seed of its own, unlike the framed
    // retry of the whole line. Words 1 to 99 and 100 to 199 together cover the line with no
    // overlap.
    const std::string notes = SummaryPrompts::notesInstructions("en", false, std::nullopt);
    const std::string combined = "- Ann lists the d items\n- Ann closes with the f items";
    expectCalls(model,
                {{GenerationPurpose::notes, notes, notesHead + "Ann: " + SummaryHost::longText('d'), 300, 0.4, 0xa9851c2f533e81e6ULL},
                 {GenerationPurpose::notes, notes, notesHead + "Ben: " + SummaryHost::longText('e'), 300, 0.4, 0xd361b10dda42e6bcULL},
                 {GenerationPurpose::notes, framed, notesHead + "Ben: " + SummaryHost::longText('e'), 300, 0.4, 0xd361b10dda42e6bcULL},
                 {GenerationPurpose::notes, framed, notesHead + "Ben: " + SummaryHost::longText('e', 1, 99), 300, 0.4,
                  0x718eb5393cd3d6b8ULL},
                 {GenerationPurpose::notes, framed, notesHead + "Ben: " + SummaryHost::longText('e', 100, 199), 300, 0.4,
                  0x2fb5bd570c776a77ULL},
                 {GenerationPurpose::notes, notes, notesHead + "Ann: " + SummaryHost::longText('f'), 300, 0.4, 0x624264028f125e5cULL},
                 {GenerationPurpose::combine, SummaryPrompts::combineInstructions("en", false, std::nullopt),
                  combineHead + "- Ann lists the d items\n\n- Ann closes with the f items", 300, 0.4,
                  0xb46f0d5455afe263ULL},
                 {GenerationPurpose::labelledText, SummaryPrompts::labelledDraftInstructions("en", false, std::nullopt),
                  draftHead + combined, 500, 0.4, 0x077bb281fac21b7aULL},
                 {GenerationPurpose::title, SummaryPrompts::titleInstructions("en"), titleHead + combined, 40, 0.4,
                  0x0589e47248f75b23ULL}});
    // The second chunk takes four calls, yet it is reported once and the total stays at 3 after
    // the split.
    EXPECT_EQ(host.progress,
              (std::vector<Progress>{Progress::preparing(), Progress::reading(1, 3), Progress::reading(2, 3),
                                     Progress::reading(3, 3), Progress::combining(), Progress::finishing()}));
    EXPECT_EQ(host.gateCalls, 9);

    // Ben's line, a third of the characters, is given up in its two halves: partial, not declined.
    SummaryDraftValue draft;
    draft.title = "Lists of items";
    // The notes are kept word for word, bullets and line break included; in the stored JSON the
    // break is written as an escaped \n.
    draft.overview = combined;
    EXPECT_EQ(road.outcome, SummaryOutcome::ready(draft, Method::notesOnly, true));
    EXPECT_EQ(road.stored, R"({"actionItems":[],)" + provenance("h1:172198647170ef17e98ba5f4bd904286") +
                               R"(,"decisions":[],"keyPoints":[],"method":"notesOnly",)"
                               R"("overview":"- Ann lists the d items\n- Ann closes with the f items","partial":true,)"
                               R"("status":"ready","title":"Lists of items","v":1})");
    expectReadBack(road, StoredSummary::Kind::ready, std::nullopt);
}

// An unsupported language ends the run at once, with no framed retry and no halving. Both draft
// styles are tried because the record must name the method the run would have used, although no
// draft was ever asked for.
TEST(ChunkedSummariserRoad, ALanguageDeclineOnTheFirstCall) {
    const struct {
        bool guided;
        Method method;
        const char* json;
    } cases[] = {
        {true, Method::structured, "structured"},
        {false, Method::plainText, "plainText"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh host for each case keeps the call log and the progress list from carrying over.
        SummaryHost host;
        host.generator->info.supportsGuidedGeneration = c.guided;
        host.generator->fail(LanguageError::unsupportedLanguage());

        const SummaryHost::Road road = host.drive(
            {{"Ann", "Um, so we ship the beta on Friday."}, {"Ben", "Uh, I will write the release notes."}}, "en");

        EXPECT_EQ(road.outcome, SummaryOutcome::declined(RecordingSummary::DeclineReason::language, c.method));
        EXPECT_EQ(host.generator->generations().size(), 1u);
        // The chunk was announced before its call failed, and no finishing step follows a decline.
        EXPECT_EQ(host.progress, (std::vector<Progress>{Progress::preparing(), Progress::reading(1, 1)}));
        // The turns and language are those of the first test, so the fingerprint is the same, and
        // guided support does not alter it. A declined record still writes its empty lists and
        // overview but has no title key.
        EXPECT_EQ(road.stored, R"({"actionItems":[],)" + provenance("h1:28e4430fa89767f8707dae3bc93e0450") +
                                   R"(,"decisions":[],"declined":"language","keyPoints":[],"method":")" + c.json +
                                   R"(","overview":"","status":"declined","v":1})");
        expectReadBack(road, StoredSummary::Kind::declined, std::nullopt);
    }
}

}  // namespace
}  // namespace voxwell::core::testing
