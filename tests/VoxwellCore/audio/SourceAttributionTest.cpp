/*
 * Checks how speech spans are attributed to the system audio, the microphone or both. Samples or
 * files become Levels, one dBFS value per frame; analyse derives a threshold from the system stem,
 * and attribute counts the span frames on which that stem sounds and turns their share into a
 * source with a reason. A mix, where given, narrows the count to voiced frames. Most cases use
 * made-up levels whose frame counts can be worked out by hand, while others compare with sox or
 * use synthetic voices. The last test covers the policy as JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioPeers.h"
#include "VoxwellCore/audio/SourceAttribution.h"
#include "VoxwellCore/base/DecodingError.h"

namespace voxwell::core {
namespace {

using namespace SourceAttribution;
using testing::TemporaryFolder;
using testing::quoted;
using testing::run;
using testing::soxSamples;

// Speech lies well above the default silence floor of -55 dB. The quiet value of -200 is the level
// that levels() itself gives for samples of zero.
constexpr float speech = -20.0f;
constexpr float quiet = -200.0f;
const auto& defaults = SourceAttributionPolicy::defaultPolicy();

/// 400 frames of 20 ms: speech on [from, to) and on frames 300–399 (so the stem is never silent).
Levels systemLevels(std::int64_t from, std::int64_t to, std::size_t count = 400) {
    std::vector<float> dbfs(count, quiet);
    for (std::size_t k = 0; k < count; ++k) {
        const auto i = static_cast<std::int64_t>(k);
        if ((i >= from && i < to) || i >= 300) dbfs[k] = speech;
    }
    return Levels(0.02, dbfs);
}

/// Mix levels: voiced on the first `voiced` frames from frame 75, quiet elsewhere.
Levels mixLevels(std::int64_t voiced, double frameSeconds = 0.02) {
    std::vector<float> dbfs(400, quiet);
    for (std::int64_t k = 75; k < 75 + voiced; ++k) dbfs[static_cast<std::size_t>(k)] = speech;
    return Levels(frameSeconds, dbfs);
}

// [1.5, 4.5) holds exactly the frames 75–224 (centres 1.51 … 4.49) and 3.0 s of speech.
const std::vector<TimeRange> threeSeconds{TimeRange(1.5, 4.5)};

// The cases sit on or next to the default limits. 120/150 = 0.8 still gives system and 30/150 =
// 0.2 still gives mic, while 31/150 is mixed. 2.9 s misses the 3.0 s minimum, and a stem of 130
// frames covers 55 of 150, below half. 40 voiced frames miss the minimum of 50 and also the voiced
// share of 0.4, so the expected reason shows which is decided first; 55 pass the count but reach a
// share of only 0.37.
TEST(SourceAttribution, DecisionTable) {
    const struct {
        const char* name;
        Levels system;
        std::optional<Levels> mix;
        std::vector<TimeRange> spans;
        SpeakerSource source;
        Reason reason;
        // The expected counts: span frames that the stem covers, those of them that count as
        // voiced, and the voiced ones with system speech. Without a usable mix each covered frame
        // counts as voiced. A mix with another frame length than the stem is not used, so the 25
        // ms case is not gated.
        std::int64_t covered, voiced, systemFrames;
        bool gated;
    } cases[] = {
        {"silent stem", Levels(0.02, std::vector<float>(400, quiet)), std::nullopt, threeSeconds, SpeakerSource::mic,
         Reason::silentStream, 0, 0, 0, false},
        {"120 of 150 system frames", systemLevels(105, 225), std::nullopt, threeSeconds, SpeakerSource::system,
         Reason::share, 150, 150, 120, false},
        {"30 of 150", systemLevels(195, 225), std::nullopt, threeSeconds, SpeakerSource::mic, Reason::share, 150, 150,
         30, false},
        {"31 of 150", systemLevels(194, 225), std::nullopt, threeSeconds, SpeakerSource::mixed, Reason::share, 150, 150,
         31, false},
        {"2.9 s of speech", systemLevels(75, 225), std::nullopt, {TimeRange(1.5, 3.0), TimeRange(3.0, 4.4)},
         SpeakerSource::mixed, Reason::shortSpeech, 145, 145, 145, false},
        {"stem ends early", systemLevels(0, 130, 130), std::nullopt, threeSeconds, SpeakerSource::mixed,
         Reason::truncatedStem, 55, 55, 55, false},
        {"40 voiced frames", systemLevels(75, 225), mixLevels(40), threeSeconds, SpeakerSource::mixed,
         Reason::fewVoicedFrames, 150, 40, 40, true},
        {"55 of 150 voiced", systemLevels(75, 225), mixLevels(55), threeSeconds, SpeakerSource::mixed,
         Reason::sparseVoiced, 150, 55, 55, true},
        {"mix of 25 ms frames", systemLevels(105, 225), mixLevels(150, 0.025), threeSeconds, SpeakerSource::system,
         Reason::share, 150, 150, 120, false},
        // Speech on 75–99: with the mix the 5 frames after it count (hangover), the 6th does not.
        {"hangover", systemLevels(75, 100), mixLevels(150), threeSeconds, SpeakerSource::mic, Reason::share, 150, 150,
         30, true},
        {"no hangover without mix", systemLevels(75, 100), std::nullopt, threeSeconds, SpeakerSource::mic, Reason::share,
         150, 150, 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The analysis depends on the system stem alone and is passed in. The hangover of 0.1 s is
        // 5 frames of 20 ms, which turns 25 system frames into 30 when a mix is used.
        const auto result = attribute(c.spans, c.system, analyse(c.system, defaults), c.mix, defaults);
        EXPECT_EQ(result.source, c.source);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.coveredFrames, c.covered);
        EXPECT_EQ(result.voicedFrames, c.voiced);
        EXPECT_EQ(result.systemFrames, c.systemFrames);
        EXPECT_EQ(result.gated, c.gated);
        if (c.voiced > 0) {
            // The exact comparison is intended: the share is one float division of the two counts.
            // 30/150 rounds to the same float as 0.2, which is why the inclusive limits hold in
            // the table.
            EXPECT_EQ(result.share, static_cast<float>(c.systemFrames) / static_cast<float>(c.voiced));
        } else {
            // With no voiced frame there is nothing to divide by, so the share is absent and not
            // 0.
            EXPECT_FALSE(result.share);
        }
        EXPECT_EQ(result.voicedReference.has_value(), c.gated);
    }
}

// A frame belongs to a span if its centre, (k + 0.5) × 0.02 s, lies in the half-open range. The
// stem has 400 frames, 8 s in all, so spanFrames can exceed coveredFrames: [7, 1e12) holds 5e13 −
// 350 frame numbers, of which 350–399 exist. The merged overlaps make [1.0, 2.5), 75 frames, where
// counting each span by itself would give 150.
TEST(SourceAttribution, SpanFramesAtTheirBoundariesAndUnboundedSpans) {
    const Levels system = systemLevels(0, 300);
    const auto analysis = analyse(system, defaults);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        // TimeRange::unordered supplies the ranges with infinite, NaN or reversed ends; they add
        // no frames and must not disturb the count.
        std::vector<TimeRange> spans;
        std::int64_t spanFrames, covered;
    } cases[] = {
        {"no centre inside", {TimeRange(0.011, 0.03)}, 0, 0},
        {"centre on the start counts", {TimeRange(0.01, 0.0300001)}, 2, 2},
        {"centre on the end does not", {TimeRange(0.0, 0.03)}, 1, 1},
        {"overlaps are merged", {TimeRange(1.0, 2.0), TimeRange(1.5, 2.5), TimeRange(1.0, 2.0)}, 75, 75},
        {"negative start", {TimeRange(-5.0, 0.06)}, 3, 3},
        {"span to 1e12 s", {TimeRange(7.0, 1e12)}, 49'999'999'999'650, 50},
        {"span to infinity", {TimeRange::unordered(0.0, inf)}, 0, 0},
        // Frame numbers beyond 64 bits name no frame: the span adds none, rather than wrapping.
        {"span beyond 64-bit frames", {TimeRange(1e18, 2e18)}, 0, 0},
        {"NaN span", {TimeRange::unordered(nan, 1.0)}, 0, 0},
        {"backwards span", {TimeRange::unordered(2.0, 1.0)}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = attribute(c.spans, system, analysis, std::nullopt, defaults);
        EXPECT_EQ(result.spanFrames, c.spanFrames);
        EXPECT_EQ(result.coveredFrames, c.covered);
    }
    // The seconds are taken from the span itself, 0.03 − 0.011, even though no frame centre lies
    // in it. With no covered frame the reason is truncatedStem, and this comes ahead of
    // shortSpeech, which 0.019 s would meet as well.
    const auto narrow = attribute({TimeRange(0.011, 0.03)}, system, analysis, std::nullopt, defaults);
    EXPECT_DOUBLE_EQ(narrow.cleanSeconds, 0.019);
    EXPECT_EQ(narrow.reason, Reason::truncatedStem);
}

// A last frame with fewer samples is kept as a frame of its own, and an empty input gives no
// frames.
TEST(SourceAttribution, LevelsOfSamples) {
    const auto silence = levels(std::vector<float>(800, 0.0f), 16000, defaults);
    EXPECT_EQ(silence, Levels(0.02, {quiet, quiet, quiet}));  // two frames of 320, one of 160
    EXPECT_TRUE(levels({}, 16000, defaults).dbfs.empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 2 Hz a frame of 0.02 s would be 0.04 samples, so the length is raised to one sample and
    // frameSeconds reports the real 0.5 s. A level is 10·log10 of the mean square: 0.5 gives about
    // −6.02 dB and 1.0 gives 0. The NaN sample counts as quiet and does not spread to its
    // neighbours.
    const auto odd = levels({0.5f, 0.5f, nan, 1.0f}, 2, SourceAttributionPolicy{});  // one sample a frame
    EXPECT_EQ(odd.frameSeconds, 0.5);
    ASSERT_EQ(odd.dbfs.size(), 4u);
    EXPECT_FLOAT_EQ(odd.dbfs[0], static_cast<float>(10 * std::log10(0.25)));
    EXPECT_EQ(odd.dbfs[2], quiet);
    EXPECT_EQ(odd.dbfs[3], 0.0f);
}

TEST(SourceAttribution, LevelsMatchSoxStats) {
    TemporaryFolder folder;
    for (const char* volume : {"0.5", "0.05", "0.003"}) {
        SCOPED_TRACE(volume);
        // One 20 ms frame of repeatable white noise; sox stats gives its RMS level in dB.
        const auto file = folder / (std::string("n") + volume + ".wav");
        run("sox -D -R -n -r 16000 -b 16 -c 1 " + quoted(file) + " synth 320s whitenoise vol " + volume);
        // sox prints its stats on stderr, hence 2>&1. In the line "RMS lev dB <value>" the number
        // is the fourth field.
        run("sox " + quoted(file) + " -n stats 2>&1 | awk '/RMS lev dB/ {print $4}' > " +
            quoted(folder / "rms.txt"));
        std::ifstream in(folder / "rms.txt");
        // Should the number be missing, soxDB is 0, far above the level of any of these volumes,
        // so the comparison fails.
        double soxDB = 0;
        in >> soxDB;
        const auto fromFile = levels(file, defaults);
        ASSERT_EQ(fromFile.dbfs.size(), 1u);
        // sox prints two decimals, which sets the tolerance.
        EXPECT_NEAR(fromFile.dbfs[0], soxDB, 0.01);
        EXPECT_EQ(fromFile, levels(soxSamples(file), 16000, defaults));
    }
}

TEST(SourceAttribution, VoicesFromSystemAndMicrophone) {
    TemporaryFolder folder;
    const auto f = [&](const char* name) { return quoted(folder / name); };
    // Voice A plays from the computer (system stem, from 0 s); voice B talks at the microphone from
    // 8 s, which also picks up A's echo 30 dB down and 50 ms late. All 16 s, 16 kHz, no dither.
    run("espeak-ng -v en-us -w " + f("a.raw.wav") + " 'The quarterly numbers look good, and we should ship the new release on Monday morning after the review.'");
    run("espeak-ng -v en-gb -p 80 -w " + f("b.raw.wav") + " 'I agree with that, but the testing plan still needs another full week of careful work before we ship.'");
    // Padding comes before trim, so that trim can cut to the common 16 s whatever the length of
    // the spoken text.
    run("sox -D " + f("a.raw.wav") + " -r 16000 " + f("system.wav") + " pad 0 10 trim 0 16");
    run("sox -D " + f("b.raw.wav") + " -r 16000 " + f("b.wav") + " pad 8 8 trim 0 16");
    // A gain of 0.03 is about −30.5 dB.
    run("sox -D " + f("system.wav") + " " + f("echo.wav") + " vol 0.03 delay 0.05 trim 0 16");
    run("sox -D -m -v 1 " + f("b.wav") + " -v 1 " + f("echo.wav") + " " + f("mic.wav"));
    run("sox -D -m -v 1 " + f("system.wav") + " -v 1 " + f("mic.wav") + " " + f("mix.wav"));

    // Each speaker's clean-speech spans, as word timings would give them: where the voice alone is
    // above −40 dBFS, joined over pauses up to 60 ms.
    const auto speechSpans = [](const Levels& voice) {
        std::vector<TimeRange> spans;
        std::optional<std::size_t> open;
        std::size_t lastLoud = 0;
        // The loop runs one step past the last frame, which counts as not loud, so a span still
        // open at the end is closed as well.
        for (std::size_t k = 0; k <= voice.dbfs.size(); ++k) {
            const bool loud = k < voice.dbfs.size() && voice.dbfs[k] > -40.0f;
            if (loud) {
                if (!open) open = k;
                lastLoud = k;
            } else if (open && (k == voice.dbfs.size() || k - lastLoud > 3)) {
                // The end comes from the last loud frame, not from k, so the quiet frames that
                // closed the span stay out of it: frames 10–14 give 0.20–0.30 s.
                spans.push_back(TimeRange(double(*open) * voice.frameSeconds, double(lastLoud + 1) * voice.frameSeconds));
                open.reset();
            }
        }
        return spans;
    };
    const auto system = levels(folder / "system.wav", defaults);
    // Each speaker's spans come from a file with that voice alone. Taken from the microphone, B's
    // could also pick up A's echo.
    const std::map<std::string, std::vector<TimeRange>> speakers{
        {"A", speechSpans(system)},
        {"B", speechSpans(levels(folder / "b.wav", defaults))},
    };
    const auto mix = levels(folder / "mix.wav", defaults);
    for (bool withMix : {false, true}) {
        SCOPED_TRACE(withMix);
        // This overload takes all speakers at once and analyses the system stem itself. The
        // sources must be the same with and without the mix; only the gating differs.
        const auto results = attribute(speakers, system, withMix ? std::optional(mix) : std::nullopt, defaults);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results.at("A").source, SpeakerSource::system);
        EXPECT_EQ(results.at("A").reason, Reason::share);
        EXPECT_EQ(results.at("B").source, SpeakerSource::mic);
        EXPECT_EQ(results.at("B").reason, Reason::share);
        EXPECT_EQ(results.at("A").gated, withMix);
    }
}

// Of the 119 sounding frames 118 are at −30 dB, so the single loud one does not move the 90th
// percentile. The threshold lies the relative floor of 20 dB below the reference. lastSystemSpeech
// holds, for each frame, the latest frame with system speech up to and including it, or −1 before
// the first.
TEST(SourceAttribution, AnalysisOfTheSystemStem) {
    std::vector<float> dbfs(120, -30.0f);
    dbfs[0] = -60.0f;  // below the floor: not sounding
    dbfs[119] = -10.0f;
    const auto analysis = analyse(Levels(0.02, dbfs), defaults);
    EXPECT_EQ(analysis.activeFrames, 119);
    EXPECT_FALSE(analysis.silent);
    EXPECT_EQ(analysis.reference, -30.0f);  // index ⌊0.9 × 118⌋ = 106 of the ascending levels
    EXPECT_EQ(analysis.threshold, -50.0f);
    EXPECT_EQ(analysis.lastSystemSpeech[0], -1);
    EXPECT_EQ(analysis.lastSystemSpeech[5], 5);

    // With a minimum of 0 a stem without one sounding frame still has to be silent, as there is no
    // level to take a reference from. A percentile of 0 picks the lowest sounding level, here −40.
    SourceAttributionPolicy none = defaults;
    none.minActiveFrames = 0;
    none.referencePercentile = std::numeric_limits<double>::quiet_NaN();  // taken as 0
    EXPECT_TRUE(analyse(Levels(0.02, {quiet}), none).silent);
    EXPECT_EQ(analyse(Levels(0.02, {-40.0f, -10.0f}), none).reference, -40.0f);
}

TEST(SourceAttribution, RoundedAndReasons) {
    // 0.125 is exact in binary, so these are true halves, and they round away from zero.
    EXPECT_EQ(rounded(0.125f), 0.13f);
    EXPECT_EQ(rounded(-0.125f), -0.13f);
    EXPECT_FALSE(rounded(std::nullopt));
    for (Reason r : {Reason::silentStream, Reason::truncatedStem, Reason::shortSpeech, Reason::share,
                     Reason::fewVoicedFrames, Reason::sparseVoiced}) {
        EXPECT_EQ(parseReason(rawValue(r)), r);
        EXPECT_EQ(reasonFromJSON(mcp::JSONValue::parse(toJSON(r).encoded())), r);
    }
    EXPECT_EQ(toJSON(Reason::fewVoicedFrames).encoded(), "\"fewVoicedFrames\"");
    EXPECT_THROW(reasonFromJSON(mcp::JSONValue::parse("\"Share\"")), DecodingError);
    EXPECT_THROW(reasonFromJSON(mcp::JSONValue::parse("3")), DecodingError);
    // Names are matched with their case, so "Share" is not "share".
    EXPECT_FALSE(parseReason("Share"));
    // A share alone is not passed off as a voiced share; this result was built without the voiced
    // counts.
    EXPECT_EQ(Result(SpeakerSource::mixed, 0.5f, 3, Reason::share).voicedShare(), std::nullopt);
}

TEST(SourceAttributionPolicy, JSONInFieldOrderWithShortFloats) {
    // Sorting is off because the order of the fields is part of what is checked. Floats must print
    // in their shortest form, such as 0.2, and not with the digits that a widening to double would
    // show.
    const std::string text = SourceAttributionPolicy{}.toJSON().encoded(mcp::JSONWriteOptions{.sortKeys = false});
    EXPECT_EQ(text,
              "{\"frameSeconds\":0.02,\"silenceFloorDB\":-55.0,\"referencePercentile\":0.9,\"relativeFloorDB\":20.0,"
              "\"voicedRelativeFloorDB\":20.0,\"minVoicedFrames\":50,\"systemHangoverSeconds\":0.1,"
              "\"minVoicedShare\":0.4,\"minActiveFrames\":100,\"systemShareMin\":0.8,\"micShareMax\":0.2,"
              "\"minCleanSeconds\":3.0,\"minStemCoverage\":0.5}");
    EXPECT_EQ(SourceAttributionPolicy::fromJSON(mcp::JSONValue::parse(text)), SourceAttributionPolicy{});

    // Each case replaces one piece of the valid text and leaves well-formed JSON, so the error
    // comes from reading the policy and not from the parser. 1e39 fits a double but exceeds the
    // largest float, about 3.4e38.
    const struct {
        const char* name;
        const char* key;
        const char* replacement;
    } broken[] = {
        {"missing member", "\"micShareMax\":0.2,", ""},
        {"count not whole", "\"minVoicedFrames\":50", "\"minVoicedFrames\":50.5"},
        {"text for a number", "\"frameSeconds\":0.02", "\"frameSeconds\":\"0.02\""},
        {"null", "\"systemShareMin\":0.8", "\"systemShareMin\":null"},
        {"beyond float", "\"micShareMax\":0.2", "\"micShareMax\":1e39"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        std::string changed = text;
        // If a key no longer occurs in the text, find returns npos and replace throws, so a case
        // cannot pass without having changed something.
        changed.replace(changed.find(b.key), std::strlen(b.key), b.replacement);
        EXPECT_THROW(SourceAttributionPolicy::fromJSON(mcp::JSONValue::parse(changed)), DecodingError);
    }
    EXPECT_THROW(SourceAttributionPolicy::fromJSON(mcp::JSONValue::parse("[]")), DecodingError);
}

}  // namespace
}  // namespace voxwell::core
