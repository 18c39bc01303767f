/*
 * Covers the values exchanged around always-on capture: audio error codes turned into text and
 * failures, end reasons, the request, and events. Numeric codes pass through fourCC for display,
 * and failure uses the same text when no specific kind fits. The remaining tests check that
 * equality looks at both the case and its payload, so that two different events are not taken for
 * one another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "VoxwellCore/contracts/AlwaysOnEndReason.h"
#include "VoxwellCore/contracts/AlwaysOnCapture.h"
#include "VoxwellCore/contracts/AlwaysOnRequest.h"
#include "VoxwellCore/contracts/AudioSessionErrorTable.h"

namespace voxwell::core {
namespace {

namespace Table = AudioSessionErrorTable;

TEST(AudioSessionErrorTableTest, FourCharacterCodes) {
    struct Case {
        std::int64_t code;
        const char* text;
    };
    // A code is shown as four characters only if it fits in 32 bits and each byte lies from 0x20
    // to 0x7E. For example 560557684 is 0x21696E74, whose bytes read "!int". With 0x41414119 the
    // last byte is below a space, so the whole code falls back to decimal.
    const Case cases[] = {
        {560557684, "!int"},
        {Table::siriIsRecording, "siri"},
        {-50, "-50"},
        {1, "1"},  // its bytes are not printable
        {0x20202020, "    "},
        {0x7E7E7E7E, "~~~~"},
        {0x7F414141, "2134982977"},  // DEL is not printable
        {0x41414119, "1094795545"},
        {0, "0"},
        {4294967295, "4294967295"},
        {4294967296, "4294967296"},  // wider than 32 bits
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Table::fourCC(c.code), c.text);
    }
}

TEST(AudioSessionErrorTableTest, FailuresAndCategoryRefusals) {
    struct Case {
        std::int64_t code;
        AlwaysOnFailure expected;
    };
    // Codes that have no kind of their own become "other", with "OSStatus " before the fourCC
    // text, so -50 stays a number and 560161140 shows as "!cat".
    const Case cases[] = {
        {-50, AlwaysOnFailure::other("OSStatus -50")},
        {560161140, AlwaysOnFailure::other("OSStatus !cat")},
        {561145187, AlwaysOnFailure(AlwaysOnFailureKind::needsForeground)},
        {560557684, AlwaysOnFailure(AlwaysOnFailureKind::needsForeground)},
        {561017449, AlwaysOnFailure(AlwaysOnFailureKind::callInProgress)},
        {1936290409, AlwaysOnFailure(AlwaysOnFailureKind::callInProgress)},
        {1, AlwaysOnFailure::other("OSStatus 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Table::failure(c.code), c.expected);
    }
    // EXPECT_STREQ compares the characters, where EXPECT_EQ would compare pointers. The temporary
    // failure lives until that comparison is done.
    EXPECT_STREQ(Table::failure(-50).what(), "other: OSStatus -50");

    EXPECT_TRUE(Table::isCategoryRefusal(Table::badParam));
    EXPECT_TRUE(Table::isCategoryRefusal(Table::incompatibleCategory));
    // Elements of a braced list in a range-for must share one type, hence the explicit
    // std::int64_t for zero.
    for (const std::int64_t code : {Table::cannotInterruptOthers, Table::cannotStartRecording,
                                    Table::insufficientPriority, Table::siriIsRecording, std::int64_t{0}}) {
        EXPECT_FALSE(Table::isCategoryRefusal(code)) << code;
    }
}

TEST(AlwaysOnValuesTest, ReasonsCompareByCaseAndMessage) {
    EXPECT_NE(AlwaysOnFailure::other("a"), AlwaysOnFailure::other("b"));
    EXPECT_NE(AlwaysOnFailure(AlwaysOnFailureKind::micDenied), AlwaysOnFailure(AlwaysOnFailureKind::lowStorage));
    EXPECT_EQ(AlwaysOnEndReason::withMessage("x"), AlwaysOnEndReason::withMessage("x"));
    EXPECT_NE(AlwaysOnEndReason(AlwaysOnEndKind::lowStorage), AlwaysOnEndReason(AlwaysOnEndKind::mediaServicesReset));

    AlwaysOnRequest request;
    request.directory = "/buffer";
    const platform::Instant fixed{123};
    // The clock is a callable in the request, so a test can hand in a fixed instant and get the
    // same answer on each call.
    request.now = [fixed] { return fixed; };
    EXPECT_EQ(request.now(), fixed);
    EXPECT_FALSE(request.sessionModeOverride);
}

TEST(AlwaysOnValuesTest, EventsCompareByCaseAndEveryFieldOfTheirPayload) {
    const CaptureDetail detail{"Mac15,3", "builtInMic", std::nullopt, std::nullopt, false, "mic", std::nullopt, std::nullopt};
    // This copy differs from the first detail by one flag, which must be enough to make two
    // Started events unequal.
    CaptureDetail routeChanged = detail;
    routeChanged.routeChanged = true;
    const BufferSegment segment{"seg", platform::Instant{1000}, "run", 3, 16000};
    // Copies the base segment, lets the caller change it, and wraps the result in an event. The
    // base stays untouched, so each use below differs from it in a single field. A new
    // BufferSegment field needs its own line in the list to be covered.
    const auto with = [&segment](auto change) {
        BufferSegment changed = segment;
        change(changed);
        return AlwaysOnEvent{AlwaysOn::SegmentClosed{changed}};
    };
    const AlwaysOnEvent events[] = {
        AlwaysOn::Started{},
        AlwaysOn::Started{detail},
        AlwaysOn::Started{routeChanged},
        AlwaysOn::SegmentClosed{segment},
        with([](BufferSegment& s) { s.frames = 16001; }),
        with([](BufferSegment& s) { s.name = "seg2"; }),
        with([](BufferSegment& s) { s.start = platform::Instant{1000.5}; }),
        with([](BufferSegment& s) { s.run = "run2"; }),
        with([](BufferSegment& s) { s.seq = 4; }),
        AlwaysOn::InterruptionEnded{true},
        AlwaysOn::InterruptionEnded{false},
        AlwaysOn::Ended{AlwaysOnEndReason::withMessage("disk")},
        AlwaysOn::Ended{AlwaysOnEndReason::withMessage("full")},
        AlwaysOn::Ended{AlwaysOnEndKind::mediaServicesReset},
        AlwaysOn::Interrupted{},
        AlwaysOn::InputLost{},
        AlwaysOn::Stalled{},
        AlwaysOn::Silent{},
    };
    // Each event equals only itself.
    for (std::size_t i = 0; i < std::size(events); ++i) {
        // Comparing the full grid tests each pair in both orders, so an equality that is not
        // symmetric fails too, and the diagonal checks that an event equals itself.
        for (std::size_t j = 0; j < std::size(events); ++j) {
            EXPECT_EQ(events[i] == events[j], i == j) << i << " " << j;
        }
    }
}

}  // namespace
}  // namespace voxwell::core
