/*
 * Pins the value behaviour of the small capture types: parsing the source choice from text,
 * equality and hashing of stems and details, and the frozen and system clocks. The tests build
 * their values inline and share no state. Where two values must be equal the hashes are compared
 * as well, since unordered containers need equal values to hash alike.
 */
#include <gtest/gtest.h>

#include "VoxwellCore/audio/AppClock.h"
#include "VoxwellCore/audio/CaptureDetail.h"
#include "VoxwellCore/audio/CaptureSources.h"
#include "VoxwellCore/audio/CaptureStems.h"

namespace voxwell::core {
namespace {

TEST(CaptureSourcesTest, RawTextsParseExactly) {
    struct Case {
        const char* text;
        std::optional<CaptureSources> expected;
    };
    const Case cases[] = {
        {"microphone", CaptureSources::microphone},
        {"both", CaptureSources::both},
        {"macAudio", CaptureSources::macAudio},
        {"macaudio", std::nullopt},
        {"Both", std::nullopt},
        {" both", std::nullopt},
        {"system", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseCaptureSources(c.text), c.expected);
    }
    // Ties rawValue to parseCaptureSources: a spelling changed in only one of them fails here,
    // even for a source that the table above leaves out.
    for (const CaptureSources sources : allCaptureSources) EXPECT_EQ(parseCaptureSources(rawValue(sources)), sources);
}

TEST(CaptureStemsTest, EqualAndHashedByBothLocations) {
    const CaptureStems stems{"/x/Stems/Call.mic.wav", "/x/Stems/Call.system.wav"};
    const CaptureStems same{"/x/Stems/Call.mic.wav", "/x/Stems/Call.system.wav"};
    // The same two paths with their roles exchanged must differ, so equality cannot treat the pair
    // as unordered.
    const CaptureStems swapped{stems.system, stems.mic};
    EXPECT_EQ(stems, same);
    EXPECT_EQ(std::hash<CaptureStems>{}(stems), std::hash<CaptureStems>{}(same));
    EXPECT_NE(stems, swapped);
    EXPECT_NE(stems, (CaptureStems{stems.mic, "/y/Call.system.wav"}));
}

TEST(CaptureDetailTest, ComparesEveryFieldWithOptionalTextsAbsentOrEqual) {
    const CaptureDetail detail{"Mac15,3", "builtInMic", "MacBook Pro Microphone", std::nullopt, false, "mic",
                               "headphones", "measurement"};
    CaptureDetail noName = detail;
    noName.inputName.reset();
    EXPECT_NE(detail, noName);

    CaptureDetail routeChanged = detail;
    routeChanged.routeChanged = true;
    EXPECT_NE(detail, routeChanged);

    // The two names differ in bytes, e followed by U+0301 against the single U+00E9, but are
    // canonically equivalent. Equality and hash must both honour that.
    CaptureDetail decomposed = detail;
    decomposed.inputName = "Mikrofon de\u0301tail";
    CaptureDetail composed = detail;
    composed.inputName = "Mikrofon d\u00e9tail";
    EXPECT_EQ(decomposed, composed);
    EXPECT_EQ(std::hash<CaptureDetail>{}(decomposed), std::hash<CaptureDetail>{}(composed));
}

TEST(AppClockTest, FrozenGivesItsDateAndTheSystemClockMoves) {
    const platform::Instant date{1'700'000'000.25};
    const AppClock frozen = AppClock::frozen(date);
    EXPECT_EQ(frozen.now(), date);
    EXPECT_EQ(frozen.now(), date);

    // The clock's reading is bracketed by two direct ones. The bounds are inclusive because
    // successive readings can be identical.
    const platform::Instant before = platform::Instant::now();
    const platform::Instant read = AppClock::system().now();
    EXPECT_GE(read.secondsSince1970, before.secondsSince1970);
    EXPECT_LE(read.secondsSince1970, platform::Instant::now().secondsSince1970);
}

}  // namespace
}  // namespace voxwell::core
