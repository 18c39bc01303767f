/*
 * Pins the file names that belong to a recording and the text values of CaptureSources,
 * CaptureStream and SpeakerSource. The path tests start from a recording, expect its stems in a
 * Stems folder beside it, and derive the cleaned and partial files from the microphone stem. The
 * vocabulary tests send values through their text or JSON form and back. They also set strict
 * reading, which gives an empty result or throws DecodingError, against lenient reading, which
 * falls back to the microphone.
 */
#include "VoxwellCore/audio/CaptureSources.h"
#include "VoxwellCore/audio/CaptureStems.h"
#include "VoxwellCore/audio/CaptureStream.h"
#include "VoxwellCore/audio/SpeakerSource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace voxwell::core {
namespace {

namespace fs = std::filesystem;

TEST(CaptureStemLocations, LastExtensionRule) {
    struct Case {
        const char* name;
        const char* base;
    };
    // Only the last extension goes, so "a.b.wav" keeps "a.b". A dot in first place does not start
    // an extension, so ".wav" stays whole, while a dot at the end is dropped.
    const Case cases[] = {
        {"Call.m4a", "Call"},  {"Team call.final.m4a", "Team call.final"}, {"a.b.wav", "a.b"},
        {"Call", "Call"},      {".wav", ".wav"},                            {"x.", "x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureStems::withoutLastExtension(c.name), c.base);
    }
}

TEST(CaptureStemLocations, BesideARecording) {
    struct Case {
        const char* recording;
        const char* mic;
        const char* system;
        const char* cleaned;
    };
    // The stem names reuse the extension rule: "a.b.wav" gives the base "a.b", and a recording
    // without an extension keeps its full name.
    const Case cases[] = {
        {"/x/Recordings/Call.m4a", "/x/Recordings/Stems/Call.mic.wav", "/x/Recordings/Stems/Call.system.wav",
         "/x/Recordings/Stems/Call.mic.clean.wav"},
        {"/x/Call", "/x/Stems/Call.mic.wav", "/x/Stems/Call.system.wav", "/x/Stems/Call.mic.clean.wav"},
        {"/x/a.b.wav", "/x/Stems/a.b.mic.wav", "/x/Stems/a.b.system.wav", "/x/Stems/a.b.mic.clean.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recording);
        const CaptureStems stems = CaptureStems::beside(c.recording);
        EXPECT_EQ(stems.mic, fs::path(c.mic));
        EXPECT_EQ(stems.system, fs::path(c.system));
        EXPECT_EQ(stems.cleanedMic(), fs::path(c.cleaned));
        EXPECT_EQ(stems.url(CaptureStream::mic), stems.mic);
        EXPECT_EQ(stems.url(CaptureStream::system), stems.system);
    }
    const auto all = CaptureStems::beside("/r/B.m4a").all();
    // Matched to all() by position, so a path added or moved there needs the same change here.
    const char* names[] = {"B.mic.wav", "B.system.wav", "B.mic.clean.wav", "B.mic.clean.part.wav", "B.mic.mix.part.wav"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], fs::path("/r/Stems") / names[i]);
        // Every file of the recording ends in one of the suffixes after its base name.
        const std::string name = all[i].filename().string();
        bool matched = false;
        // Compares the whole name, not just its ending, so a suffix must account for everything
        // after the base "B".
        for (const auto suffix : CaptureStems::suffixes) matched |= name == "B" + std::string(suffix);
        EXPECT_TRUE(matched) << name;
    }
    EXPECT_EQ(CaptureStems::fileName("B", CaptureStream::system), "B.system.wav");
    EXPECT_EQ(CaptureStems::directoryName, "Stems");
}

TEST(CaptureStemLocations, NamesFromTheMicFollowTheMicStem) {
    // The two stems lie in different folders and the microphone's lacks the usual ".mic", which
    // shows that the derived names come from the microphone path alone: "voice.wav" loses its
    // extension, then gains ".clean.wav".
    const CaptureStems stems{"/elsewhere/voice.wav", "/x/Stems/Call.system.wav"};
    EXPECT_EQ(stems.cleanedMic(), fs::path("/elsewhere/voice.clean.wav"));
    EXPECT_EQ(stems.scratch()[0], fs::path("/elsewhere/voice.clean.part.wav"));
    EXPECT_EQ(stems.scratch()[1], fs::path("/elsewhere/voice.mix.part.wav"));
}

TEST(CaptureVocabulary, SourcesAndTheirDetailValues) {
    struct Case {
        CaptureSources sources;
        bool microphone, system;
        const char* detail;
        // Empty for the microphone alone: detailInput() has a value only when system audio is
        // captured.
        std::optional<std::string_view> input;
    };
    const Case cases[] = {
        {CaptureSources::microphone, true, false, "mic", std::nullopt},
        {CaptureSources::both, true, true, "both", "micAndSystem"},
        {CaptureSources::macAudio, false, true, "system", "systemAudio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(includesMicrophone(c.sources), c.microphone);
        EXPECT_EQ(includesSystemAudio(c.sources), c.system);
        EXPECT_EQ(detailValue(c.sources), c.detail);
        EXPECT_EQ(detailInput(c.sources), c.input);
        EXPECT_EQ(captureSourcesFromDetailValue(detailValue(c.sources)), c.sources);
    }
    // Besides "mic" itself, a value in the wrong case, an empty one and an absent one all read as
    // the microphone, without an error.
    for (const std::optional<std::string_view> other :
         {std::optional<std::string_view>("mic"), std::optional<std::string_view>("Both"),
          std::optional<std::string_view>(""), std::optional<std::string_view>()}) {
        EXPECT_EQ(captureSourcesFromDetailValue(other), CaptureSources::microphone);
    }
    // The enum's JSON text differs from its detail value: macAudio is "macAudio" here but "system"
    // in a CaptureDetail. That is why "system" is refused by captureSourcesFromJSON() below,
    // although captureSourcesFromDetailValue() accepts it.
    EXPECT_EQ(toJSON(CaptureSources::macAudio).encoded(), "\"macAudio\"");
    EXPECT_EQ(captureSourcesFromJSON(mcp::JSONValue("both")), CaptureSources::both);
    EXPECT_THROW(captureSourcesFromJSON(mcp::JSONValue("system")), DecodingError);
    EXPECT_THROW(captureSourcesFromJSON(mcp::JSONValue(1)), DecodingError);
}

TEST(CaptureVocabulary, StreamsAndSpeakerSources) {
    for (const CaptureStream stream : allCaptureStreams) {
        EXPECT_EQ(parseCaptureStream(rawValue(stream)), stream);
        EXPECT_EQ(captureStreamFromJSON(toJSON(stream)), stream);
    }
    EXPECT_EQ(rawValue(CaptureStream::system), "system");
    EXPECT_FALSE(parseCaptureStream("Mic"));
    for (const SpeakerSource source : allSpeakerSources) {
        EXPECT_EQ(parseSpeakerSource(rawValue(source)), source);
        EXPECT_EQ(speakerSourceFromJSON(toJSON(source)), source);
    }
    EXPECT_FALSE(parseSpeakerSource("MIC"));
    EXPECT_THROW(speakerSourceFromJSON(mcp::JSONValue("MIC")), DecodingError);
    struct Stored {
        std::optional<std::string_view> value;
        SpeakerSource source;
    };
    // Stored values are read leniently: "MIC", which the strict parser above refuses, and an
    // absent value both become mic.
    for (const Stored s : {Stored{"mixed", SpeakerSource::mixed}, Stored{"system", SpeakerSource::system},
                           Stored{"MIC", SpeakerSource::mic}, Stored{"mic", SpeakerSource::mic},
                           Stored{std::nullopt, SpeakerSource::mic}}) {
        EXPECT_EQ(speakerSourceFromStored(s.value), s.source);
    }
    // Equal sources stay as they are, different ones become mixed, and mixed stays mixed whatever
    // joins it.
    EXPECT_EQ(joined(SpeakerSource::mic, SpeakerSource::system), SpeakerSource::mixed);
    EXPECT_EQ(joined(SpeakerSource::system, SpeakerSource::system), SpeakerSource::system);
    EXPECT_EQ(joined(SpeakerSource::mixed, SpeakerSource::mic), SpeakerSource::mixed);
}

}  // namespace
}  // namespace voxwell::core
