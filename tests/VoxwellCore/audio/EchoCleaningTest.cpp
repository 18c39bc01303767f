/*
 * Runs EchoCleaning on real WAV files in temporary folders and checks what is left on disk as well
 * as the outcome it returns. Recording has sox build a system stem, a microphone stem that holds
 * its echo, and the mix of both; run then cancels the echo, rebuilds the mix and moves its results
 * into place from scratch files. The tests take bytes or samples before the call and compare them
 * afterwards. Failures are brought about by a rename function passed to run, or by folders placed
 * where a scratch file should go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "AudioPeers.h"
#include "VoxwellCore/audio/EchoCanceller.h"
#include "VoxwellCore/audio/EchoCleaning.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "platform/Files.h"

namespace voxwell::core {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::quoted;
using testing::run;
using testing::soxSamples;

/// Smaller blocks and neighbourhoods than the defaults keep each run short.
EchoCancellerPolicy quickPolicy() {
    // The 64 ms filter is 1024 samples at 16 kHz, which still covers the 480-sample echo delay
    // that Recording builds in. Blocks of 1 s that start every 0.5 s overlap by half.
    EchoCancellerPolicy policy;
    policy.filterSeconds = 0.064;
    policy.blockSeconds = 1;
    policy.hopSeconds = 0.5;
    policy.neighbourSeconds = 2;
    return policy;
}

std::string bytesOf(const fs::path& file) {
    // Binary mode keeps line endings untouched, and the extra parentheses around the first
    // iterator stop the return line from being parsed as a function declaration. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Scales samples back to 16-bit steps, so that a difference of 1 is one LSB. The values are int,
// so subtracting two of them cannot overflow.
std::vector<int> pcmOf(const fs::path& file) {
    std::vector<int> values;
    for (float s : soxSamples(file)) values.push_back(static_cast<int>(std::lround(s * 32768.0f)));
    return values;
}

/// A recording "Call.wav" with its stems: 8 s of repeatable pink noise as the system audio, the
/// microphone its echo (30 ms, gain 0.5) plus quiet white noise, the recording their sox mix.
struct Recording {
    TemporaryFolder folder;
    fs::path audio;
    CaptureStems stems;

    // systemSynth follows the synth length of the system stem. recordingExtra follows the output
    // name of the last mix, where sox expects effects, so "pad 0 2" lengthens the recording and
    // leaves the stems at 8 s.
    explicit Recording(const std::string& name = "Call.wav", const std::string& systemSynth = "pinknoise vol 0.5",
                       const std::string& recordingExtra = "") {
        audio = folder / name;
        stems = CaptureStems::beside(audio);
        // sox creates no folders, so this one has to exist before the first command writes a stem.
        fs::create_directory(folder / "Stems");
        const auto f = [&](const fs::path& p) { return quoted(p); };
        // -R gives the same noise on every run, and -D turns off dither, which would add noise of
        // its own to the low bits.
        run("sox -D -R -n -r 16000 -b 16 -c 1 " + f(stems.system) + " synth 8 " + systemSynth);
        run("sox -D -R -n -r 16000 -b 16 -c 1 " + f(folder / "near.wav") + " synth 8 whitenoise vol 0.01");
        // 480 samples at 16 kHz are the 30 ms delay. The delay makes the file longer, so trim cuts
        // it back to 128000 samples, which is 8 s.
        run("sox -D " + f(stems.system) + " " + f(folder / "echo.wav") + " delay 480s vol 0.5 trim 0 128000s");
        // An explicit -v 1 for each input keeps sox from scaling the inputs of a mix by 1/n, so
        // the result is a plain sum.
        run("sox -D -m -v 1 " + f(folder / "echo.wav") + " -v 1 " + f(folder / "near.wav") + " " + f(stems.mic));
        run("sox -D -m -v 1 " + f(stems.system) + " -v 1 " + f(stems.mic) + " " + f(audio) + " " + recordingExtra);
    }
    // The first scratch path takes the cancelled microphone, the second the rebuilt mix.
    bool anyScratch() const { return fs::exists(stems.scratch()[0]) || fs::exists(stems.scratch()[1]); }
};

TEST(EchoCleaning, CleansOnceAndRebuildsTheRecording) {
    Recording r;
    const auto micBefore = bytesOf(r.stems.mic);
    const auto systemBefore = bytesOf(r.stems.system);
    const auto framesBefore = pcmOf(r.audio).size();

    const auto outcome = EchoCleaning::run(r.audio, quickPolicy());
    ASSERT_TRUE(std::holds_alternative<EchoCleaning::Cleaned>(outcome));
    const auto& report = std::get<EchoCleaning::Cleaned>(outcome).report;
    EXPECT_GT(report.ownBlocks, 0);
    // The file-level run counts the blocks of one in-memory run.
    EXPECT_EQ(report.blocks,
              EchoCanceller::clean(soxSamples(r.stems.mic), soxSamples(r.stems.system), 16000, quickPolicy()).report.blocks);

    // The cancelled microphone gets a file of its own, so both stems keep their bytes and can
    // serve as input again.
    EXPECT_EQ(bytesOf(r.stems.mic), micBefore);
    EXPECT_EQ(bytesOf(r.stems.system), systemBefore);
    EXPECT_FALSE(r.anyScratch());
    ASSERT_TRUE(fs::exists(r.stems.cleanedMic()));

    // The recording is what sox makes of the system stem and the cleaned microphone, within 1 LSB.
    run("sox -D -m -v 1 " + quoted(r.stems.system) + " -v 1 " + quoted(r.stems.cleanedMic()) + " " +
        quoted(r.folder / "expected.wav"));
    const auto recording = pcmOf(r.audio);
    const auto expected = pcmOf(r.folder / "expected.wav");
    ASSERT_EQ(recording.size(), framesBefore);
    ASSERT_EQ(recording.size(), expected.size());
    for (std::size_t i = 0; i < recording.size(); ++i) ASSERT_LE(std::abs(recording[i] - expected[i]), 1) << i;

    // The cleaned microphone file now exists, which marks the work as done: the second call must
    // stop there and not write the recording again.
    const auto recordingBytes = bytesOf(r.audio);
    EXPECT_EQ(EchoCleaning::run(r.audio, quickPolicy()), EchoCleaning::Outcome(EchoCleaning::AlreadyDone{}));
    EXPECT_EQ(bytesOf(r.audio), recordingBytes);
}

// A sine at volume 0 is digital silence, so blocks are counted but none is active. The scratch
// files stand for a call that stopped midway, and run has to clear them even though it has nothing
// to write itself.
TEST(EchoCleaning, SilentSystemStemLeavesEverythingButStaleScratch) {
    Recording r("Call.wav", "sine 440 vol 0");
    for (const auto& scratch : r.stems.scratch()) std::ofstream(scratch) << "left by an interrupted call";
    const auto recordingBytes = bytesOf(r.audio);
    const auto outcome = EchoCleaning::run(r.audio, quickPolicy());
    ASSERT_TRUE(std::holds_alternative<EchoCleaning::NothingToRemove>(outcome));
    const auto& report = std::get<EchoCleaning::NothingToRemove>(outcome).report;
    EXPECT_GT(report.blocks, 0);
    EXPECT_EQ(report.activeBlocks + report.ownBlocks + report.borrowedBlocks, 0);
    EXPECT_FALSE(r.anyScratch());
    EXPECT_FALSE(fs::exists(r.stems.cleanedMic()));
    EXPECT_EQ(bytesOf(r.audio), recordingBytes);
}

// The extension counts in upper case too, as "Call.WAV" shows. The other names lie in the folder
// of a real recording and, apart from the missing file, hold its bytes, yet give NoStems: a wrong
// or absent extension, no stems, or only the microphone stem.
TEST(EchoCleaning, WhatIsNotARecordingWithStems) {
    Recording r("Call.WAV");
    EXPECT_TRUE(std::holds_alternative<EchoCleaning::Cleaned>(EchoCleaning::run(r.audio, quickPolicy())));

    Recording other;
    fs::copy_file(other.audio, other.folder / "Call.m4a");
    fs::copy_file(other.audio, other.folder / "Lonely.wav");
    fs::copy_file(other.audio, other.folder / "Call");
    const fs::path noSystem = other.folder / "NoSystem.wav";
    fs::copy_file(other.audio, noSystem);
    fs::copy_file(other.stems.mic, CaptureStems::beside(noSystem).mic);
    const fs::path cases[] = {other.folder / "Call.m4a", other.folder / "Lonely.wav", other.folder / "Call",
                              noSystem, other.folder / "Missing.wav"};
    for (const auto& audio : cases) {
        SCOPED_TRACE(audio.string());
        EXPECT_EQ(EchoCleaning::run(audio, quickPolicy()), EchoCleaning::Outcome(EchoCleaning::NoStems{}));
    }
}

TEST(EchoCleaning, FailuresLeaveNoScratchAndTheRecordingWhole) {
    // Builds a rename function that fails with the given errno value on its atCall-th call and
    // passes other calls on to the real one. The count lives inside the lambda, which is why it is
    // mutable, and each refuse(...) starts again from 0.
    const auto refuse = [](int number, int atCall) {
        return [number, atCall, calls = 0](const fs::path& from, const fs::path& to) mutable {
            return ++calls == atCall ? std::error_code(number, std::generic_category()) : platform::renameFile(from, to);
        };
    };
    {
        SCOPED_TRACE("replace");
        Recording r;
        const auto before = bytesOf(r.audio);
        // The first rename puts the new mix over the recording. When it fails, the old recording
        // must still be there byte for byte.
        EXPECT_THROW(EchoCleaning::run(r.audio, quickPolicy(), refuse(EACCES, 1)), fs::filesystem_error);
        EXPECT_EQ(bytesOf(r.audio), before);
        EXPECT_FALSE(r.anyScratch());
        EXPECT_FALSE(fs::exists(r.stems.cleanedMic()));
    }
    {
        SCOPED_TRACE("move");
        Recording r;
        // The second rename gives the cancelled microphone its final name. It comes after the
        // recording was replaced, so the recording is not compared here; the missing cleaned file
        // is what lets the next call start over from the untouched stems.
        EXPECT_THROW(EchoCleaning::run(r.audio, quickPolicy(), refuse(EIO, 2)), fs::filesystem_error);
        EXPECT_FALSE(r.anyScratch());
        EXPECT_FALSE(fs::exists(r.stems.cleanedMic()));  // so a later call runs again
        EXPECT_TRUE(std::holds_alternative<EchoCleaning::Cleaned>(EchoCleaning::run(r.audio, quickPolicy())));
    }
    {
        SCOPED_TRACE("mix");
        Recording r;
        const auto before = bytesOf(r.audio);
        fs::create_directory(r.stems.scratch()[1]);  // the mix cannot be written there
        EXPECT_THROW(EchoCleaning::run(r.audio, quickPolicy()), fs::filesystem_error);
        EXPECT_EQ(bytesOf(r.audio), before);
        // Only the first scratch path is checked, since the test itself put a folder at the
        // second.
        EXPECT_FALSE(fs::exists(r.stems.scratch()[0]));
    }
    {
        SCOPED_TRACE("across volumes");
        Recording r;
        // EXDEV is what a rename reports between two file systems. Unlike the other errors it must
        // not end the run, which has to replace the recording in another way.
        const auto outcome = EchoCleaning::run(r.audio, quickPolicy(), refuse(EXDEV, 1));
        EXPECT_TRUE(std::holds_alternative<EchoCleaning::Cleaned>(outcome));
        EXPECT_FALSE(r.anyScratch());
        // The four entries are Call.wav, Stems, near.wav and echo.wav. The iterator does not
        // descend into Stems, so a leftover copy beside the recording would make five.
        EXPECT_EQ(std::distance(fs::directory_iterator(r.folder.path()), fs::directory_iterator()), 4);  // no copy left
        EXPECT_EQ(pcmOf(r.audio).size(), 128000u);
    }
}

TEST(EchoCleaning, StemsAtAnotherRateThanTheRecordingAreRefusedBeforeCancelling) {
    // With a folder where the cancelled microphone goes, a refusal after the cancelling pass would
    // be the failure to write it instead.
    for (const bool outputBlocked : {false, true}) {
        SCOPED_TRACE(outputBlocked ? "cancelled microphone cannot be written" : "stale scratch");
        Recording r;
        // The recording becomes an 8 kHz file while its stems stay at 16 kHz.
        run("sox -D " + quoted(r.stems.mic) + " -r 8000 " + quoted(r.folder / "slow.wav"));
        fs::copy_file(r.folder / "slow.wav", r.audio, fs::copy_options::overwrite_existing);
        for (const auto& scratch : r.stems.scratch()) std::ofstream(scratch) << "left by an interrupted call";
        if (outputBlocked) {
            fs::remove(r.stems.scratch()[0]);
            // The inner folder makes this one non-empty, so a plain remove cannot delete it and it
            // is still there at the end.
            fs::create_directories(r.stems.scratch()[0] / "inside");
        }
        const auto before = bytesOf(r.audio);
        try {
            EchoCleaning::run(r.audio, quickPolicy());
            ADD_FAILURE() << "no error";
        } catch (const WAVFormatError& error) {
            EXPECT_EQ(error, WAVFormatError::unsupported("the two files have different sample rates"));
        }
        EXPECT_EQ(bytesOf(r.audio), before);
        EXPECT_FALSE(fs::exists(r.stems.scratch()[1]));
        EXPECT_EQ(fs::exists(r.stems.scratch()[0]), outputBlocked);
        EXPECT_FALSE(fs::exists(r.stems.cleanedMic()));
    }
}

// The padding makes the recording 10 s, or 160000 frames, against stems of 128000. The rebuilt
// file must keep the longer length, with exact zeros from frame 128000 on.
TEST(EchoCleaning, LongerRecordingKeepsItsLengthWithSilenceBeyondTheStems) {
    Recording r("Call.wav", "pinknoise vol 0.5", "pad 0 2");
    const auto outcome = EchoCleaning::run(r.audio, quickPolicy());
    ASSERT_TRUE(std::holds_alternative<EchoCleaning::Cleaned>(outcome));
    const auto recording = pcmOf(r.audio);
    ASSERT_EQ(recording.size(), 160000u);
    for (std::size_t i = 128000; i < recording.size(); ++i) ASSERT_EQ(recording[i], 0) << i;
}

}  // namespace
}  // namespace voxwell::core
