/*
 * Pins the contract of the language value types: error texts and equality, how a thrown value
 * becomes a LanguageError, how requests and results compare, and which raw texts and JSON values
 * read back as enum cases. The error tests walk tables and put each case's name in a SCOPED_TRACE,
 * so a failure names its row. Thrown values are first turned into exception pointers by captured,
 * since LanguageError::from takes one. Two fakes near the end implement the session and provider
 * interfaces just far enough to reach the default methods of their bases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <system_error>

#include "VoxwellCore/base/CancellationError.h"
#include "VoxwellCore/contracts/GenerationRequest.h"
#include "VoxwellCore/contracts/GenerationResult.h"
#include "VoxwellCore/contracts/LanguageAvailability.h"
#include "VoxwellCore/contracts/LanguageError.h"
#include "VoxwellCore/contracts/LanguageProviderKind.h"
#include "VoxwellCore/contracts/LanguageProviding.h"
#include "VoxwellCore/contracts/LanguageUnavailableReason.h"

namespace voxwell::core {
namespace {

TEST(LanguageErrorTest, TextsNameTheCaseAndItsPayload) {
    struct Case {
        LanguageError error;
        const char* text;
    };
    // The first argument of contextExceeded prints before the slash, so (4096, 5000) gives
    // "4096/5000". A rate limit prints the same text with or without its date, so the text alone
    // cannot tell those two errors apart; equality can.
    const Case cases[] = {
        {LanguageError::unavailable(LanguageUnavailableReason::serverNotRunning), "unavailable.serverNotRunning"},
        {LanguageError::contextExceeded(4096, 5000), "contextExceeded(4096/5000)"},
        {LanguageError::rateLimited(), "rateLimited"},
        {LanguageError::rateLimited(platform::Instant{1.7e9}), "rateLimited"},
        {LanguageError::other(-1001), "other(-1001)"},
        {LanguageError::other(7), "other(7)"},
        {LanguageError::guardrail(), "guardrail"},
        {LanguageError::refusal(), "refusal"},
        {LanguageError::repetition(), "repetition"},
        {LanguageError::timeout(), "timeout"},
        {LanguageError::unsupportedLanguage(), "unsupportedLanguage"},
        {LanguageError::unsupportedCapability(), "unsupportedCapability"},
        {LanguageError::busy(), "busy"},
        {LanguageError::decoding(), "decoding"},
        {LanguageError::cancelled(), "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.description(), c.text);
        // what() yields a C string, so EXPECT_STREQ compares characters where EXPECT_EQ would
        // compare pointers.
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(LanguageErrorTest, EqualOnlyWithTheSameCaseAndPayload) {
    const platform::Instant date{1.7e9};
    EXPECT_NE(LanguageError::rateLimited(), LanguageError::rateLimited(date));
    EXPECT_EQ(LanguageError::rateLimited(date), LanguageError::rateLimited(date));
    // Moving the date by 1 makes another error: the date is compared by value, not just for being
    // present.
    EXPECT_NE(LanguageError::rateLimited(date), LanguageError::rateLimited(date.advanced(1)));
    EXPECT_EQ(LanguageError::contextExceeded(10, 20), LanguageError::contextExceeded(10, 20));
    // The second number changes here and the first on the next line, so a comparison that skipped
    // either one would fail.
    EXPECT_NE(LanguageError::contextExceeded(10, 20), LanguageError::contextExceeded(10, 21));
    EXPECT_NE(LanguageError::contextExceeded(10, 20), LanguageError::contextExceeded(11, 20));
    EXPECT_NE(LanguageError::other(1), LanguageError::other(2));
    EXPECT_NE(LanguageError::unavailable(LanguageUnavailableReason::notSetUp),
              LanguageError::unavailable(LanguageUnavailableReason::notLoaded));
    EXPECT_NE(LanguageError::guardrail(), LanguageError::refusal());
    // Both payloads hold nothing but zeros, so only the case can tell these errors apart.
    EXPECT_NE(LanguageError::other(0), LanguageError::contextExceeded(0, 0));
}

// Throws and catches at once to get an exception_ptr holding exactly the type Thrown. The
// catch-all is needed because some callers pass an int or a plain struct, which no std::exception
// handler would match. The pointer keeps the exception object alive after the handler ends.
template <class Thrown>
std::exception_ptr captured(Thrown thrown) {
    try {
        throw thrown;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(LanguageErrorTest, FromMapsEveryKindOfThrownValue) {
    // It has no exception base class, so of the usual handlers only a catch-all can receive it.
    struct NotAnException {};
    struct Case {
        const char* name;
        std::exception_ptr thrown;
        LanguageError expected;
    };
    // A system error keeps its code, here -1001, while values without a code become other(1). The
    // I/O failure gives 1 as well: std::ios_base::failure is a std::system_error whose default
    // code, io_errc::stream, has the value 1.
    const Case cases[] = {
        {"a language error, payload kept", captured(LanguageError::contextExceeded(4096, 5000)),
         LanguageError::contextExceeded(4096, 5000)},
        {"a dated rate limit", captured(LanguageError::rateLimited(platform::Instant{5})),
         LanguageError::rateLimited(platform::Instant{5})},
        {"cancellation", captured(CancellationError{}), LanguageError::cancelled()},
        {"a system error", captured(std::system_error(-1001, std::generic_category())), LanguageError::other(-1001)},
        {"an I/O failure", captured(std::ios_base::failure("read")), LanguageError::other(1)},
        {"a plain exception", captured(std::runtime_error("boom")), LanguageError::other(1)},
        {"an int", captured(42), LanguageError::other(1)},
        {"a value of no exception type", captured(NotAnException{}), LanguageError::other(1)},
        {"nothing", std::exception_ptr{}, LanguageError::other(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row passes a null exception_ptr, which std::rethrow_exception does not accept,
        // so from has to answer that one without rethrowing.
        const LanguageError mapped = LanguageError::from(c.thrown);
        EXPECT_EQ(mapped, c.expected);
        EXPECT_EQ(mapped.description(), c.expected.description());
    }
}

TEST(GenerationValuesTest, RequestsCompareEveryFieldAndTextsByEquivalence) {
    const GenerationRequest base{GenerationPurpose::notes, "Take notes.", "Caf\u00e9 talk", 200, 0.7,
                                 Sampling::Random{0.9, 42}};
    GenerationRequest otherSeed = base;
    // Only the seed moves, from 42 to 43; the kind of sampling and its first number stay the same.
    otherSeed.sampling = Sampling::Random{0.9, 43};
    EXPECT_NE(base, otherSeed);

    GenerationRequest decomposed = base;
    // This is e followed by U+0301 where the base has the single U+00E9. The bytes differ, but the
    // texts are canonically equivalent, so the requests must stay equal.
    decomposed.prompt = "Cafe\u0301 talk";
    EXPECT_EQ(base, decomposed);

    GenerationRequest greedy = base;
    greedy.sampling = Sampling::Greedy{};
    GenerationRequest greedyToo = greedy;
    EXPECT_EQ(greedy, greedyToo);
    EXPECT_NE(greedy, base);

    GenerationRequest noTemperature = base;
    // An absent temperature is a state of its own and must not compare equal to 0.7.
    noTemperature.temperature.reset();
    EXPECT_NE(base, noTemperature);

    const GenerationResult cut{"kept", RepetitionGuard::Kind::run};
    EXPECT_TRUE(cut.hasRepetition());
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_FALSE((GenerationResult{"kept", std::nullopt}).hasRepetition());
    EXPECT_NE(cut, (GenerationResult{"kept", std::nullopt}));
}

TEST(GenerationValuesTest, RawTextsAreExact) {
    // Writing and reading must be inverse for each listed purpose; the fixed strings below then
    // pin spelling, letter case and the refusal to trim spaces.
    for (const GenerationPurpose purpose : allGenerationPurposes) {
        EXPECT_EQ(parseGenerationPurpose(rawValue(purpose)), purpose);
    }
    EXPECT_EQ(rawValue(GenerationPurpose::labelledText), "labelledText");
    EXPECT_EQ(parseGenerationPurpose("Notes"), std::nullopt);
    EXPECT_EQ(parseGenerationPurpose("labelledtext"), std::nullopt);
    EXPECT_EQ(parseLanguageProviderKind("remoteAPI"), LanguageProviderKind::remoteAPI);
    EXPECT_EQ(parseLanguageProviderKind("remoteApi"), std::nullopt);
    EXPECT_EQ(parseLanguageUnavailableReason("notOnThisMac"), LanguageUnavailableReason::notOnThisMac);
    EXPECT_EQ(parseLanguageUnavailableReason(" notSetUp"), std::nullopt);
}

TEST(GenerationValuesTest, KindsAndReasonsTravelAsTheirRawText) {
    for (const LanguageProviderKind kind : allLanguageProviderKinds) {
        // Kinds go through encoded text and the JSON parser, while the reasons below go through
        // the JSON value alone.
        EXPECT_EQ(languageProviderKindFromJSON(mcp::JSONValue::parse(toJSON(kind).encoded())), kind);
    }
    for (const LanguageUnavailableReason reason : allLanguageUnavailableReasons) {
        EXPECT_EQ(languageUnavailableReasonFromJSON(toJSON(reason)), reason);
        EXPECT_FALSE(LanguageAvailability::unavailable(reason).isAvailable());
    }
    EXPECT_TRUE(LanguageAvailability::available().isAvailable());
    EXPECT_EQ(toJSON(LanguageProviderKind::localServer).encoded(), "\"localServer\"");

    const CodingPath root = CodingPath::root();
    // The root adds nothing to the printed path, so one step below it reads as "kind" in the
    // error.
    const CodingPath at = root / "kind";
    // EXPECT_THROW checks only the type, so a try block is used to look at the error's kind and
    // path.
    try {
        languageProviderKindFromJSON(mcp::JSONValue("Apple"), at);
        FAIL() << "read an unknown kind";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.pathText(), "kind");
    }
    // A number is refused as well as an unknown string; only the exception type is pinned here.
    EXPECT_THROW(languageUnavailableReasonFromJSON(mcp::JSONValue(3)), DecodingError);
}

// Overrides nothing named preparedQuestion, so a call to it runs the inherited default that the
// last test checks.
class FakeSession : public ChatSessioning {
public:
    std::vector<ChatExchange> history() const override { return {}; }
    void reset() override {}
    void prewarm(std::stop_token) override {}
    std::string ask(std::string question, std::stop_token) override { return question; }
    void cancel() override {}
};

// Records the arguments of the two-argument chat. The using declaration keeps the inherited chat
// forms visible, because an override would otherwise hide them when called on a FakeProvider.
class FakeProvider : public LanguageProviding {
public:
    using LanguageProviding::chat;

    LanguageModelInfo modelInfo() const override { return {}; }
    LanguageAvailability availability() const override { return LanguageAvailability::available(); }
    void refreshAvailability() override {}
    std::vector<LanguageModelInfo> models() const override { return {}; }
    std::shared_ptr<TextGenerating> generator() override { return nullptr; }
    std::unique_ptr<ChatSessioning> chat(const std::string& instructions,
                                         const std::vector<ChatExchange>& earlier) override {
        // The parameters are references, so copies are kept for the test to read after the call
        // has returned.
        lastInstructions = instructions;
        lastEarlier = earlier;
        return std::make_unique<FakeSession>();
    }

    std::string lastInstructions;
    // Starts with an entry on purpose: finding it empty later proves that chat was called with an
    // empty list.
    std::vector<ChatExchange> lastEarlier{{"stale", "stale"}};
};

TEST(LanguageInterfacesTest, DefaultFormsPassOnAnEmptyListAndTheSameText) {
    FakeProvider provider;
    // Calling through the base reference picks the one-argument form of the interface, which must
    // end up in the fake's override with an empty list.
    LanguageProviding& asProvider = provider;
    const auto session = asProvider.chat("Be brief.");
    EXPECT_EQ(provider.lastInstructions, "Be brief.");
    EXPECT_TRUE(provider.lastEarlier.empty());

    std::stop_source stopped;
    // The stop is requested before the call, so the default must hand back the question unchanged
    // even with a stopped token.
    stopped.request_stop();
    EXPECT_EQ(session->preparedQuestion("Who spoke \u00e9 first?", stopped.get_token()), "Who spoke \u00e9 first?");
}

}  // namespace
}  // namespace voxwell::core
