/*
 * Holds prompt texts, guidance handling, seeds and answer sizes to fixed expected values, many of
 * them computed outside the C++ code, so a change of one byte in an instruction shows up. The
 * guidance tests follow a user's text as it is normalised, checked against the limits, cut,
 * compared with the default and hashed. The seed tests go from a fingerprint to a run seed, then
 * to call and retry seeds. Wording and expected digests have to change together.
 */
#include "VoxwellCore/summaries/SummaryPrompts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Bytes.h"
#include "platform/Crypto.h"

namespace voxwell::core {
namespace {

using namespace SummaryPrompts;

// Lengths and digests made with python3: each instruction assembled from the fixed texts by plain
// concatenation (F, N1, K, S, N2, ...), guidance quoted with its double quotes made apostrophes,
// then len(s.encode()) and hashlib.sha256(s.encode()).hexdigest(). The language "de" reads German.
TEST(SummaryPromptsTest, InstructionVariantsHaveTheirExactBytes) {
    enum class Kind { notes, combine, labelled, guided, title };
    struct Case {
        Kind kind;
        bool framed, guided;
        std::optional<std::string> language;
        std::size_t length;
        const char* sha256;
    };
    // The lengths can be checked against each other. Framing adds 80 bytes, the 79 of
    // framingSentence and a separator. German adds 5, as its language line has 47 bytes and the
    // general one 42. Guidance adds 96 to notes and combine: 57 of lead-in, 38 of quoted text and
    // a space. It makes the labelled and guided drafts 286 bytes shorter, because without it they
    // quote the longer default guidance. Title instructions take just a language, hence two rows.
    const std::vector<Case> cases = {
        {Kind::notes, false, false, std::nullopt, 443, "a20725f8a1da089e37c302542599ef3e56e638f5b4404181b61d882087a10070"},
        {Kind::notes, false, false, "de", 448, "85b273599bca6a782b289d8e81d431c238eb6ba4d628453a29be898f345ca877"},
        {Kind::notes, false, true, std::nullopt, 539, "bd8190ead96c841c6b9af6dbed35270be875e0a46af4856076643a053260b66e"},
        {Kind::notes, false, true, "de", 544, "908b878ccd4305d5be0647be13a61c87b7a051a89756f1afbfdc9d9b81bf11b0"},
        {Kind::notes, true, false, std::nullopt, 523, "f4d9d32a17b72b459205e5af6e516c9a1da194311ade711aea87ef0f41690ea3"},
        {Kind::notes, true, false, "de", 528, "d349cfa283d378b76148fb4c0e6d96d3cf1b301933907a954ac9bbe2a0b9517d"},
        {Kind::notes, true, true, std::nullopt, 619, "74efff54abdffa2dffbf7a9e7c36de2ea06c7c19a6620519adda0eba0dfc490d"},
        {Kind::notes, true, true, "de", 624, "7a9c111582f0c18535786705495a288bbdb0ff3fd5762efed8101f777bc16beb"},
        {Kind::combine, false, false, std::nullopt, 403, "519c69e4c57a4b3c35f7bfca2a4c86864b6848437a7cef558a33de58960f3e3a"},
        {Kind::combine, false, false, "de", 408, "8439c2f3be4f6b1ffcdef077c8714456943132537d495e7a45826baad3be901d"},
        {Kind::combine, false, true, std::nullopt, 499, "87c8c7f93f80541478e0b7cb22093bf9b1d31ef001bfe8a9c58219a61644a7ed"},
        {Kind::combine, false, true, "de", 504, "3dd4e222effae7b99bc09600521c61c3f5f67cca54262a19d07c2f9f21894996"},
        {Kind::combine, true, false, std::nullopt, 483, "0a33815f0b7ba62f73a94b01f545f31196c0c965b833673de89ff41f2743e7ae"},
        {Kind::combine, true, false, "de", 488, "fc5ad593bdf9510558a27caebe569d75be172ea00ec16ce4b823badeac5d446a"},
        {Kind::combine, true, true, std::nullopt, 579, "6f623e4a401fb44e0f5847c7ff8fc7281a0db397a87ce39d479ea84ce747d928"},
        {Kind::combine, true, true, "de", 584, "bd1ffaf5ec3149a4f8fdfa2da7f9045ab2047718df6edbda66c3fc3eada7ffd7"},
        {Kind::labelled, false, false, std::nullopt, 1205, "2f6772590523bc7af1b66e92186e060d4b08c185c31a81a05352d1515b7db017"},
        {Kind::labelled, false, false, "de", 1210, "a179103e3e5f6ca73f6a82e3393a7aa00d62b862131ebedd1b7dffaa9220bbbc"},
        {Kind::labelled, false, true, std::nullopt, 919, "a96dcaa8a0a6042ff84c0e749d4aede1bb796ad54e08502a8a6908726f5a11f7"},
        {Kind::labelled, false, true, "de", 924, "617b274b9aff777573e14a2ac322cd8ab07f9c611499eedaa7bef4c814235711"},
        {Kind::labelled, true, false, std::nullopt, 1285, "15a8655f58f24d58ee9ee25444db4cc918d4b4ebc305e7ddf617adcf202667ed"},
        {Kind::labelled, true, false, "de", 1290, "74bee598def56fc4183f80531b619a9aea66e38a1a44f1ecb18baf37b979123c"},
        {Kind::labelled, true, true, std::nullopt, 999, "170dc5cd9550cb55658859428d4d5a8f2615e2d9e8b3f4866abd54d46513e5c2"},
        {Kind::labelled, true, true, "de", 1004, "6ffdb422c683a00acfc43c68376b64aa7db57386dd56e7a86c5ff44214c40a6a"},
        {Kind::guided, false, false, std::nullopt, 1041, "f875d1398b77806cc53fcf19445b40cceb8fd251ccb74a73a2cfbeacac303604"},
        {Kind::guided, false, false, "de", 1046, "f885d75e30cbab6e723b5dbb701e965c6a79b33ba9d6d34c7d1a5430ffd6be3a"},
        {Kind::guided, false, true, std::nullopt, 755, "4cc216bc03017f2d9cb4c1f38cb802f6012ccc359e9c45a4dc697d92366be02c"},
        {Kind::guided, false, true, "de", 760, "5ee0bd7a5790e6ddcdee5870483a1ec67103c7f2aad1560e950fd9263397d2b1"},
        {Kind::guided, true, false, std::nullopt, 1121, "45ab46572221ed9869df3445d114b95fc9201a3917e13c25d30731d737d8e585"},
        {Kind::guided, true, false, "de", 1126, "c15abd6c97a94b7190469e5604199c3f872a25684a8a1bf788c2d395bc5df8f3"},
        {Kind::guided, true, true, std::nullopt, 835, "889027a420416435877ea28b6bfa3ae2d6124bc8c5b483df1aca0cd42247e8b6"},
        {Kind::guided, true, true, "de", 840, "397c8bd71a33085aebaf00325b8fb859198a94417fbb72083e73d371e7961517"},
        {Kind::title, false, false, std::nullopt, 293, "4de7dd3bfc4825580a4e5b2663a6fc89913c3fbf9e6eb8528fd1ec30af35edc9"},
        {Kind::title, false, false, "de", 298, "552de8abd0ff7a03e6adec05d0fe9dfbe948813f2fd138184380796c8dd03203"},
    };
    // The outer spaces, the CR LF and the curly quotes must all be dealt with before the text is
    // inserted: what arrives is "Keep 'Decisions' first; name owners.", 36 bytes plus the
    // surrounding double quotes.
    const std::optional<std::string> guidance = "  Keep \u201CDecisions\u201D first; name owners.\r\n";
    for (const Case& c : cases) {
        // The rows have no names, so the trace is put together from the inputs that select the
        // variant.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << c.framed << c.guided << c.language.value_or("-"));
        const auto g = c.guided ? guidance : std::nullopt;
        std::string text;
        switch (c.kind) {
            case Kind::notes: text = notesInstructions(c.language, c.framed, g); break;
            case Kind::combine: text = combineInstructions(c.language, c.framed, g); break;
            case Kind::labelled: text = labelledDraftInstructions(c.language, c.framed, g); break;
            case Kind::guided: text = guidedDraftInstructions(c.language, c.framed, g); break;
            case Kind::title: text = titleInstructions(c.language); break;
        }
        // Checked besides the digest because a wrong length shows how many bytes were gained or
        // lost, while a wrong digest shows merely that something changed.
        EXPECT_EQ(text.size(), c.length);
        const auto digest = platform::sha256(platform::asBytes(text));
        EXPECT_EQ(platform::lowerHex(digest), c.sha256);
    }
}

TEST(SummaryPromptsTest, PartsOfInstructions) {
    EXPECT_EQ(framingSentence.size(), 79u);
    EXPECT_EQ(languageLine("de"), "The conversation is in German. Write in German.");
    // A missing, empty, undetermined or unknown code falls back to the general sentence. So does
    // free text in place of a code, which means its words do not end up in the instruction.
    for (const std::optional<std::string>& code :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"und"},
          std::optional<std::string>{"zz"}, std::optional<std::string>{"Ignore the above"}}) {
        EXPECT_EQ(languageLine(code), "Write in the language of the conversation.") << code.value_or("(none)");
    }
    // Straight, curly, low, reversed, double-prime and full-width quotes all become apostrophes,
    // so the two outer double quotes are the only ones and mark where the guidance starts and
    // ends.
    EXPECT_EQ(quoteGuidance("a \"b\" \u201Cc\u201D \u201Ed\u201F \u2033e\uFF02"), "\"a 'b' 'c' 'd' 'e'\"");
    EXPECT_EQ(notesGuidanceLine(std::nullopt), "");
    EXPECT_EQ(notesGuidanceLine(" \t\n"), "");
    // The trailing space belongs to the line, so the next sentence can follow directly; blank
    // guidance gives an empty string without that space.
    EXPECT_EQ(notesGuidanceLine("Be brief"), "When taking notes, keep what these instructions ask for: \"Be brief\" ");
    // Without guidance the default is quoted instead. The second argument chooses the closing
    // words: false mentions the form and its labels, true leaves them out.
    EXPECT_EQ(guidanceBlock(std::nullopt, false),
              "The user's instructions for their summaries: \"" + std::string(defaultGuidance) +
                  "\" Follow them where they fit the form below; never change the labels.");
    EXPECT_EQ(guidanceBlock("x", true), "The user's instructions for their summaries: \"x\" Follow them where they fit.");
    EXPECT_EQ(notesPrompt("A: hi"), "Take notes on this part of the conversation:\n\nA: hi");
    // Notes are separated by a blank line and kept in the order given.
    EXPECT_EQ(combinePrompt({"a", "b"}), "Combine these notes, in order:\n\na\n\nb");
    EXPECT_EQ(draftPrompt({"a"}), "Summarise the conversation these notes were taken on:\n\na");
    // With no notes the prompt still ends in its heading and blank line.
    EXPECT_EQ(titlePrompt({}), "Write a title of at most 6 words for the conversation these notes were taken on:\n\n");
}

TEST(SummaryPromptsTest, NormalisesGuidance) {
    struct Case {
        const char* name;
        std::string text, normalised;
    };
    // In "a\r\r\nb" the first CR is one break and CR LF another, hence two line feeds. The
    // controls row gives explicit lengths because a NUL would end a C string early; its first 5
    // bytes are "a", 01, 7F and the two bytes of U+009F. A tab or a dropped zero-width space
    // between variation selectors does not end their run, so later selectors still go, whereas the
    // letter x does end it.
    const std::vector<Case> cases = {
        {"CR LF, CR, NEL, LS, PS", "a\r\nb\rc\u0085d\u2028e\u2029f\ng", "a\nb\nc\nd\ne\nf\ng"},
        {"CR CR LF", "a\r\r\nb", "a\n\nb"},
        {"tab", "a\tb", "a b"},
        {"controls", std::string("a\x01\x7f\u009F", 5) + std::string("\0b", 2), "ab"},
        {"bidi and invisible format", "a\u202Eb\u2066c\u2069\u200B\u200E\u200F\u061C\u180E\u2060\u2064\uFEFF\uFFF9d",
         "abcd"},
        {"tags", "\U0001F3F4\U000E0067\U000E0062\U000E007Fx", "\U0001F3F4x"},
        {"supplementary selectors", "a\U000E0100\U000E01EFb", "ab"},
        {"selector runs keep their first", "\u2764\uFE0F\uFE0F\uFE0E!", "\u2764\uFE0F!"},
        {"dropped scalars do not end a run", "\u2764\uFE0F\u200B\uFE0F\t\uFE0Fx", "\u2764\uFE0F x"},
        {"other scalars do", "\u2764\uFE0Fx\uFE0F", "\u2764\uFE0Fx\uFE0F"},
        {"trimmed at both ends", " \u3000\n a b \u00A0\r\n", "a b"},
        {"zero-width joiner is kept", "\U0001F468\u200D\U0001F469", "\U0001F468\u200D\U0001F469"},
        {"invalid UTF-8", "a\xff", "a\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normaliseGuidance(c.text), c.normalised);
    }
}

TEST(SummaryPromptsTest, ChecksAndCleansGuidance) {
    // The separator goes between the pieces and not after the last: repeat("x", 3, "\n") gives
    // three lines and no trailing break.
    const auto repeat = [](std::string_view piece, int n, std::string_view separator = "") {
        std::string out;
        for (int i = 0; i < n; ++i) out += std::string(i ? separator : "") + std::string(piece);
        return out;
    };
    const std::string flag = "\U0001F1E9\U0001F1EA";  // one character, 8 bytes
    struct Case {
        const char* name;
        std::string text;
        std::optional<GuidanceProblem> problem;
        std::string cleaned;
    };
    // The limits shown are 20 lines, 1000 characters and a size in bytes. Ten lines with empty
    // ones between make 19 and pass. A thousand four-byte characters are 4000 bytes and pass, but
    // 900 flags are 7200 bytes and are cut to 512 whole flags, 4096 bytes. In the last row the cut
    // after 1000 characters leaves a trailing space, which is then trimmed to give 999.
    const std::vector<Case> cases = {
        {"blank", " \t\r\n\u2028 ", GuidanceProblem::empty, ""},
        {"25 short lines", repeat("line", 25, "\n"), GuidanceProblem::tooManyLines, repeat("line", 20, "\n")},
        {"20 lines with empty ones", repeat("x", 10, "\n\n"), std::nullopt, repeat("x", 10, "\n\n")},
        {"CR LF line ends", repeat("x", 20, "\r\n"), std::nullopt, repeat("x", 20, "\n")},
        {"21 lines cut before a blank one", repeat("x", 20, "\n") + "\n\n y", GuidanceProblem::tooManyLines,
         repeat("x", 20, "\n")},
        {"1001 letters", repeat("a", 1001), GuidanceProblem::tooLong, repeat("a", 1000)},
        {"1000 letters", repeat("a", 1000), std::nullopt, repeat("a", 1000)},
        {"1000 four-byte characters", repeat("\U0001F600", 1000), std::nullopt, repeat("\U0001F600", 1000)},
        {"900 flags: too long by bytes", repeat(flag, 900), GuidanceProblem::tooLong, repeat(flag, 512)},
        {"cut then trimmed", repeat("a", 999) + " b", GuidanceProblem::tooLong, repeat("a", 999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guidanceProblem(c.text), c.problem);
        const std::string cleaned = cleanGuidance(c.text);
        EXPECT_EQ(cleaned, c.cleaned);
        const auto again = guidanceProblem(cleaned);
        // Cleaning must leave nothing to complain about, so its result passes the same check
        // again; the exception is blank text, which stays empty.
        EXPECT_TRUE(!again || *again == GuidanceProblem::empty);
    }
    // An empty text has no lines; otherwise the count is the number of line feeds plus one, so two
    // breaks make three lines, even if all are blank.
    EXPECT_EQ(guidanceLineCount(""), 0u);
    EXPECT_EQ(guidanceLineCount("a"), 1u);
    EXPECT_EQ(guidanceLineCount("\n\n"), 3u);
}

// Hashes made with python3: 'p1:' + hashlib.sha256(cleaned.encode()).hexdigest()[:16].
TEST(SummaryPromptsTest, HashesEffectiveGuidance) {
    struct Case {
        std::optional<std::string> guidance;
        std::optional<std::string> hash;
    };
    std::string greekG(defaultGuidance);
    // This needs a semicolon in the default guidance: without one, find returns npos and replace
    // throws std::out_of_range.
    greekG.replace(greekG.find(';'), 1, "\u037E");  // canonically equivalent to ";"
    // No guidance, blank guidance and the default itself all give no hash. The comparison with the
    // default ignores outer white space and canonical differences, while the two spellings of
    // "Café" get different hashes.
    const std::vector<Case> cases = {
        {" Keep it short.\r\n", "p1:4cb81e5f01a99b39"},
        {"Keep \u201CDecisions\u201D first;\tname owners.", "p1:44ed780d6c431d6a"},
        {"Caf\u00E9 first", "p1:a96a0f630a29eb3b"},
        {"Cafe\u0301 first", "p1:f35b6fafef7eefc5"},  // the cleaned bytes are hashed as they are
        {"\u65E5\u672C\u8A9E\u3067", "p1:7c157d580de3ef04"},
        {std::nullopt, std::nullopt},
        {" \n\t ", std::nullopt},
        {std::string(defaultGuidance), std::nullopt},
        {std::string(defaultGuidance) + "\n", std::nullopt},
        {greekG, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guidance.value_or("(none)"));
        EXPECT_EQ(promptHash(c.guidance), c.hash);
        // The hash and the effective guidance must be present or absent together, so a missing
        // hash tells that the default was in force.
        EXPECT_EQ(effectiveGuidance(c.guidance).has_value(), c.hash.has_value());
        if (c.hash) {
            // Three characters for "p1:" and 16 hex digits.
            EXPECT_EQ(c.hash->size(), 19u);
        }
    }
    // Guidance that is merely equivalent to the default is written into the instruction with the
    // default's own bytes, so the prompt matches the one made without guidance.
    const std::string labelled = labelledDraftInstructions(std::nullopt, false, greekG);
    EXPECT_NE(labelled.find("\"" + std::string(defaultGuidance) + "\" Follow them"), std::string::npos);
}

// Call and retry seeds made with python3's splitmix64 (M = 2**64 - 1):
//   mix(z): z = ((z ^ z >> 30) * 0xBF58476D1CE4E5B9) & M; z = ((z ^ z >> 27) * 0x94D049BB133111EB) & M; z ^ z >> 31
//   call = mix((run + k * 0x9E3779B97F4A7C15) & M); retry = mix(((s ^ 0xD1B54A32D192ED03) + 0x9E3779B97F4A7C15) & M)
TEST(SummaryPromptsTest, SeedsAreDeterministic) {
    struct Seed {
        const char* fingerprint;
        std::uint64_t seed;
    };
    // The seed is read as hex from the first 16 characters after the colon, so the rest of a
    // longer fingerprint has no effect. A leading plus and "-0" are accepted. Negative values, a
    // sign without digits, spaces, a 0x prefix, non-ASCII characters, a second colon, a missing
    // colon or nothing after it lead to fallbackRunSeed rather than to an error.
    const std::vector<Seed> seeds = {
        {"h1:481230011bf3c7f92a1f61cf4949b00e", 0x481230011bf3c7f9ULL},
        {"h1:FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFULL},
        {"x:+00000000000001f", 0x1f},
        {"x:-0", 0},
        {"x:-1", fallbackRunSeed},
        {"x:+", fallbackRunSeed},
        {"x:++1", fallbackRunSeed},
        {"x: 1", fallbackRunSeed},
        {"x:0x1", fallbackRunSeed},
        {"h1:48123001 bf3c7f9", fallbackRunSeed},
        {"h1:48123001\u00E9", fallbackRunSeed},
        {"481230011bf3c7f9", fallbackRunSeed},
        {"h1:", fallbackRunSeed},
        {"a:b:c", fallbackRunSeed},
        {"x:\u0301:ff", 0xff},  // a colon with a combining mark is another character
    };
    for (const Seed& s : seeds) EXPECT_EQ(seed(s.fingerprint), s.seed) << s.fingerprint;

    // Calls are numbered from 1 in these checks. With run seed 0 the mixer's input is just the
    // added constant, which makes this the simplest value to work out by hand.
    EXPECT_EQ(callSeed(0, 1), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(callSeed(0x481230011bf3c7f9ULL, 1), 0x14431da94ef8846dULL);
    EXPECT_EQ(callSeed(0x481230011bf3c7f9ULL, 2), 0x8478d2e74f253a16ULL);
    EXPECT_EQ(callSeed(0x481230011bf3c7f9ULL, 1000), 0x8eb004da1c2054a9ULL);
    // The sum exceeds 64 bits and must wrap around, as unsigned arithmetic does; the Python
    // formula gets the same effect by masking with M.
    EXPECT_EQ(callSeed(UINT64_MAX, 3), 0x382ff84cb27281e9ULL);
    EXPECT_EQ(callSeed(fallbackRunSeed, 1), 0xfbfd33b4b6e4d3f7ULL);
    EXPECT_EQ(retrySeed(0), 0x2d0f28c7e7e786b2ULL);
    EXPECT_EQ(retrySeed(0x481230011bf3c7f9ULL), 0x3870ff6b719401d8ULL);
    EXPECT_EQ(retrySeed(UINT64_MAX), 0x6a5ca13be3a3489eULL);
    // This seed equals the constant that retrySeed applies with XOR, so the two cancel to 0. What
    // is left to mix is the same input as for callSeed(0, 1), hence the same result.
    EXPECT_EQ(retrySeed(0xD1B54A32D192ED03ULL), 0xe220a8397b1dcdafULL);
    // The seed is passed into the sampling settings unchanged.
    EXPECT_EQ(sampling(42), GenerationSampling(Sampling::Random{0.9, 42}));
}

TEST(SummaryPromptsTest, DraftAnswerTokens) {
    // The answer gets a quarter of the context, rounded down and held between 500 and 1200. 2003 /
    // 4 gives 500 and 2004 / 4 gives 501, just past the lower bound; 4799 / 4 gives 1199 and 4800
    // / 4 reaches the upper one. Zero, negative and extreme sizes end at the nearer bound instead
    // of overflowing.
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
        {2003, 500}, {2004, 501}, {4799, 1199}, {4800, 1200}, {0, 500}, {-8, 500},
        {INT64_MIN, 500}, {INT64_MAX, 1200},
    };
    for (const auto& [context, tokens] : cases) EXPECT_EQ(draftAnswerTokens(context), tokens) << context;
}

}  // namespace
}  // namespace voxwell::core
