/*
 * Checks the stored JSON form of a match trace: which keys are written, what a reader accepts,
 * which error and path a bad input gives, and that numbers survive a round trip. The tests start
 * from two small builders, noVectorTrace for a whole trace and evidence for one profile entry, and
 * change only the fields they are about. Writing goes through toJSON and reading through fromJSON,
 * often with encoded text in between so that number formatting is covered too. The last test
 * compares whole runs by their two maps.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <set>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/EncodingError.h"
#include "VoxwellCore/voices/MatchRun.h"
#include "VoxwellCore/voices/MatchTrace.h"

namespace voxwell::core {
namespace {

using mcp::JSONValue;
using platform::Uuid;

// Written in upper case because a test below expects exactly this text in the output.
const Uuid profileA = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// Requires a JSON object, as the result of objectValue is dereferenced unchecked. The set drops
// the order of keys, so order has to be checked on the encoded text.
std::set<std::string> keysOf(const JSONValue& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : *object.objectValue()) keys.insert(key);
    return keys;
}

// The smallest trace the tests use: optional fields other than the channel stay unset, and so do
// the profiles and the cohort size, which lets the key checks show what is written by default.
MatchTrace noVectorTrace(std::optional<std::string> channel) {
    MatchTrace trace;
    trace.version = MatchTrace::groupsVersion;
    trace.key = "S1";
    trace.cleanSeconds = 0;
    trace.kind = TraceKind::unknown;
    trace.reason = "noVector";
    trace.autoLabelMin = 0.55f;
    trace.autoLabelMargin = 0.10f;
    trace.askMin = 0.40f;
    trace.probeChannel = std::move(channel);
    return trace;
}

// Sets the scores and counts but none of the group fields, negativeMax or autoScore, so their keys
// must be missing from the output until a test fills them in.
ProfileEvidence evidence() {
    ProfileEvidence e;
    e.profileID = profileA;
    e.score = 0.55f;
    e.trustedTop = 0.6f;
    e.trustedScore = 0.55f;
    e.trustedCount = 2;
    e.untrustedCount = 1;
    e.cohortMax = 0.3f;
    e.otherChannelTrustedCount = 0;
    return e;
}

// The enumerator is called automatic because auto is a C++ keyword, but the stored text is "auto".
// Reading it is case-sensitive.
TEST(TraceKind, RawTexts) {
    EXPECT_EQ(rawValue(TraceKind::automatic), "auto");
    EXPECT_EQ(parseTraceKind("ask"), TraceKind::ask);
    EXPECT_EQ(parseTraceKind("unknown"), TraceKind::unknown);
    EXPECT_EQ(parseTraceKind("Auto"), std::nullopt);
}

// Unset optional fields are left out rather than written as null, while the empty profile list and
// the zero cohort size are still written.
TEST(MatchTrace, NoVectorTraceWritesOnlyItsFields) {
    const std::set<std::string> expected = {"version",      "key",          "cleanSeconds", "kind",
                                            "reason",       "profiles",     "cohortSize",   "autoLabelMin",
                                            "autoLabelMargin", "askMin"};
    const auto plain = noVectorTrace(std::nullopt);
    EXPECT_EQ(keysOf(plain.toJSON()), expected);
    // With sorting off, the text shows the order in which the writer adds its keys. Floats appear
    // in their short form, 0.55 rather than the widened 0.550000011920929, and a whole double
    // keeps its ".0".
    EXPECT_EQ(plain.toJSON().encoded({.sortKeys = false}),
              R"({"version":3,"key":"S1","cleanSeconds":0.0,"kind":"unknown","reason":"noVector","profiles":[],)"
              R"("cohortSize":0,"autoLabelMin":0.55,"autoLabelMargin":0.1,"askMin":0.4})");
    auto withChannel = expected;
    withChannel.insert("probeChannel");
    const auto channelled = noVectorTrace("mac");
    EXPECT_EQ(keysOf(channelled.toJSON()), withChannel);
    // Both traces must read back equal, so a missing channel key returns as nullopt and not as an
    // empty string.
    for (const auto& trace : {plain, channelled}) {
        EXPECT_EQ(MatchTrace::fromJSON(JSONValue::parse(trace.toJSON().encoded())), trace);
    }
}

// Older traces carry evidence without group data. Such an entry must neither gain group keys on
// writing nor fail on reading.
TEST(MatchTrace, EvidenceOfAVersionTwoTraceHasNoGroupKeys) {
    auto trace = noVectorTrace(std::nullopt);
    trace.version = MatchTrace::channelsVersion;
    trace.kind = TraceKind::ask;
    trace.reason = "margin";
    trace.profileID = profileA;
    trace.profiles = {evidence()};
    const auto json = trace.toJSON();
    // askOnly and blocked are expected although evidence() never sets them, because these flags
    // are written even at their default values.
    EXPECT_EQ(keysOf((*json.member("profiles")->arrayValue())[0]),
              (std::set<std::string>{"profileID", "score", "trustedTop", "trustedScore", "trustedCount",
                                     "untrustedCount", "askOnly", "blocked", "cohortMax",
                                     "otherChannelTrustedCount"}));
    EXPECT_EQ(*json.member("profileID")->stringValue(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(MatchTrace::fromJSON(json), trace);
}

// The reader is lenient about what it does not need: null counts as absent for an optional field,
// unknown keys are skipped at both levels, and ids may be in either case.
TEST(MatchTrace, ReadingAcceptsWhatTheFormAllows) {
    // The text stops after a comma and has no profiles key, so each case must add its own profiles
    // and the closing brace.
    const std::string base =
        R"({"version":3,"key":"S1","cleanSeconds":4.5,"kind":"ask","reason":"margin","cohortSize":0,)"
        R"("autoLabelMin":0.55,"autoLabelMargin":0.1,"askMin":0.4,)";
    // The entry holds only the required evidence keys plus an unknown "x". The optional ones, such
    // as trustedTop, must then read as nullopt.
    const std::string oneProfile = R"("profiles":[{"profileID":"6f9619ff-8b86-d011-b42d-00c04fc964ff","score":0.5,)"
                                   R"("trustedCount":1,"untrustedCount":0,"askOnly":false,"blocked":false,"x":1}])";
    const auto read = [](const std::string& text) { return MatchTrace::fromJSON(JSONValue::parse(text)); };

    const auto withNull = read(base + R"("score":null,"profiles":[]})");
    EXPECT_EQ(withNull.score, std::nullopt);
    EXPECT_EQ(read(base + R"("profiles":[],"version":7})").version, 7);  // a later key wins; any version reads
    const auto extra = read(base + R"("extra":{"a":[1]},)" + oneProfile + "}");
    ASSERT_EQ(extra.profiles.size(), 1u);
    EXPECT_EQ(extra.profiles[0].profileID, profileA);  // either case
    EXPECT_EQ(extra.profiles[0].trustedTop, std::nullopt);
}

// Each failure must give both the right kind and the path to the offending key, with an index
// inside arrays, as in profiles[0].score.
TEST(MatchTrace, ReadingFailuresNameTheKey) {
    using Kind = DecodingError::Kind;
    // Kind, reason and profiles are left to the cases. A case that repeats a key from here, such
    // as cohortSize, relies on the later key winning, so the bad value replaces the good one.
    const std::string head = R"({"version":3,"key":"S1","cleanSeconds":4.5,"cohortSize":0,"autoLabelMin":0.55,)"
                             R"("autoLabelMargin":0.1,"askMin":0.4,)";
    // Numbers of the right JSON type still fail when the field cannot hold them: 0.5 is no
    // integer, 1e19 is above the int64 limit of about 9.22e18, and 1e39 is above the float limit
    // of about 3.4e38. The two integer sizes differ in that 1e19 would fit an unsigned 64-bit
    // value and 1e30 would not.
    const struct {
        const char* name;
        std::string json;
        Kind kind;
        // An empty path means the root value itself was wrong. The evidence without a score also
        // lacks its counts and flags, so expecting the score path fixes which missing key is
        // reported first.
        const char* path;
    } cases[] = {
        {"missing reason", head + R"("kind":"ask","profiles":[]})", Kind::keyNotFound, "reason"},
        {"kind in another case", head + R"("kind":"Auto","reason":"auto","profiles":[]})", Kind::dataCorrupted, "kind"},
        {"profiles not an array", head + R"("kind":"ask","reason":"r","profiles":{}})", Kind::typeMismatch,
         "profiles"},
        {"bad UUID", head + R"("kind":"ask","reason":"r","profiles":[],"profileID":"6F9619FF"})",
         Kind::dataCorrupted, "profileID"},
        {"fractional Int", head + R"("kind":"ask","reason":"r","profiles":[],"cohortSize":0.5})", Kind::typeMismatch,
         "cohortSize"},
        {"Int beyond int64", head + R"("kind":"ask","reason":"r","profiles":[],"cohortSize":1e19})",
         Kind::typeMismatch, "cohortSize"},
        {"Int far beyond int64", head + R"("kind":"ask","reason":"r","profiles":[],"cohortSize":1e30})",
         Kind::typeMismatch, "cohortSize"},
        {"Int as a string", head + R"("kind":"ask","reason":"r","profiles":[],"cohortSize":"0"})", Kind::typeMismatch,
         "cohortSize"},
        {"Float beyond the float range", head + R"("kind":"ask","reason":"r","profiles":[],"score":1e39})",
         Kind::typeMismatch, "score"},
        {"required Float beyond the float range", head + R"("kind":"ask","reason":"r","profiles":[],"askMin":1e39})",
         Kind::typeMismatch, "askMin"},
        {"fractional evidence Int",
         head + R"("kind":"ask","reason":"r","profiles":[{"profileID":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
                R"("score":0.5,"trustedCount":40.5,"untrustedCount":0,"askOnly":false,"blocked":false}]})",
         Kind::typeMismatch, "profiles[0].trustedCount"},
        {"optional evidence Int beyond int64",
         head + R"("kind":"ask","reason":"r","profiles":[{"profileID":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
                R"("score":0.5,"trustedCount":1,"untrustedCount":0,"askOnly":false,"blocked":false,"groupCount":1e30}]})",
         Kind::typeMismatch, "profiles[0].groupCount"},
        {"required Float null", head + R"("kind":"ask","reason":"r","profiles":[],"askMin":null})",
         Kind::typeMismatch, "askMin"},
        {"evidence without score",
         head + R"("kind":"ask","reason":"r","profiles":[{"profileID":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}]})",
         Kind::keyNotFound, "profiles[0].score"},
        {"not an object", "[]", Kind::typeMismatch, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expectDecodingError([&] { MatchTrace::fromJSON(JSONValue::parse(c.json)); }, c.kind, c.path);
    }
}

// Reads back 200 random traces and expects no loss. Random bit patterns reach very small, very
// large and negative floats that hand-picked values would miss.
TEST(MatchTrace, EveryFloatComesBackBitForBit) {
    // The fixed seed keeps the sequence the same from run to run, so a failing round can be
    // repeated.
    std::mt19937 random(105);
    const auto anyFloat = [&] {
        float value;
        // Draws again when the pattern is infinite or NaN, about one in 256, because the writer
        // refuses such values.
        do value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        while (!std::isfinite(value));
        return value;
    };
    for (int round = 0; round < 200; ++round) {
        MatchTrace trace = noVectorTrace("ipad");
        // The mask clears the sign and the lowest exponent bit. The exponent can then never be all
        // ones, so the double is finite and not negative without a retry loop.
        trace.cleanSeconds = std::bit_cast<double>((std::uint64_t{random()} << 32 | random()) & 0x7FEFFFFFFFFFFFFF);
        trace.score = anyFloat();
        trace.runnerUp = anyFloat();
        trace.margin = anyFloat();
        trace.cohortTopMean = anyFloat();
        trace.cohortTopStd = anyFloat();
        trace.autoLabelMin = anyFloat();
        trace.systemShare = anyFloat();
        trace.speakerSource = "system";
        ProfileEvidence e = evidence();
        e.score = anyFloat();
        e.negativeMax = anyFloat();
        e.autoScore = anyFloat();
        // The extremes show that integers do not pass through a double: the int64 maximum, 2^63 -
        // 1, would round up to 2^63 and no longer fit.
        e.groupCount = std::numeric_limits<std::int64_t>::min();
        e.groupSize = std::numeric_limits<std::int64_t>::max();
        e.singletonBorrowShadow = anyFloat();
        e.autoCentroidCosine = -0.0f;
        // One entry with the extra fields and one without, so a value leaking from one entry into
        // the next would show up.
        trace.profiles = {e, evidence()};
        const auto back = MatchTrace::fromJSON(JSONValue::parse(trace.toJSON().encoded()));
        // For finite nonzero floats, equal values mean equal bits, so plain equality is enough
        // here. The encoded text is printed because it holds the values that failed.
        ASSERT_EQ(back, trace) << trace.toJSON().encoded();
        // Zero needs its own check, since -0.0f equals 0.0f and a lost sign would pass the
        // comparison above.
        ASSERT_TRUE(std::signbit(*back.profiles[0].autoCentroidCosine));
    }
}

// JSON has no form for NaN or infinity, so writing must throw instead of storing something a
// reader cannot restore. The error names the field in the same path style as the reading errors.
TEST(MatchTrace, NonFiniteNumbersAreRefusedOnWriting) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void(MatchTrace&)> change;
        const char* path;
    } cases[] = {
        {"NaN cleanSeconds", [&](MatchTrace& t) { t.cleanSeconds = nan; }, "cleanSeconds"},
        {"infinite cleanSeconds", [&](MatchTrace& t) { t.cleanSeconds = -inf; }, "cleanSeconds"},
        {"NaN systemShare", [&](MatchTrace& t) { t.systemShare = std::nanf(""); }, "systemShare"},
        {"infinite evidence score",
         [&](MatchTrace& t) {
             // The bad score sits in the second entry, so the expected index 1 shows that the path
             // follows the real position and is not fixed at 0.
             t.profiles = {evidence(), evidence()};
             t.profiles[1].score = std::numeric_limits<float>::infinity();
         },
         "profiles[1].score"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchTrace trace = noVectorTrace(std::nullopt);
        c.change(trace);
        try {
            trace.toJSON();
            // Reached only when toJSON returns normally, which would otherwise let the case pass
            // without checking anything.
            ADD_FAILURE() << "written";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

// The two runs spell the same key with a composed and a decomposed accent, so they are equal only
// if the maps compare keys by text equivalence and not by bytes.
TEST(MatchRun, EqualWhenBothMapsAre) {
    MatchRun a;
    a.decisions.emplace("caf\u00e9", MatchDecision::Unknown{UnknownReason::NoVector{}});
    a.traces.emplace("caf\u00e9", noVectorTrace(std::nullopt));
    MatchRun b;
    b.decisions.emplace("cafe\u0301", MatchDecision::Unknown{UnknownReason::NoVector{}});
    b.traces.emplace("cafe\u0301", noVectorTrace(std::nullopt));
    EXPECT_EQ(a, b);
    // Only the decision changes and the traces still match, so equality has to look at the
    // decisions as well.
    b.decisions.at("cafe\u0301") = MatchDecision::Unknown{UnknownReason::TooShort{}};
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace voxwell::core
