/*
 * Covers reading, writing, repairing and summarising 16-bit PCM WAV files. Small helpers build
 * files byte by byte, so that a test can give a chunk a wrong size, leave one out or cut the file
 * short, which the writer would not do. The tests then compare headers, samples, durations and
 * peaks with values worked out by hand, or check which error comes back. Most of them keep their
 * files in a temporary folder, often writing one path again for the next case.
 */
#include "VoxwellCore/audio/WAVFileWriter.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "VoxwellCore/audio/WAVFrameReader.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"
#include "VoxwellCore/audio/WAVRepair.h"
#include "VoxwellCore/audio/WaveformPeaks.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace voxwell::core {
namespace {

using platform::Bytes;
using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

// Writes the low byte first, as WAV stores its numbers; bits above the lowest 16 are cut off.
void put16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}
// Takes four characters exactly, so a shorter name needs its trailing space, as in "fmt ".
void putID(Bytes& bytes, const char* id) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id[i]));
}

/// A chunk with its header; `size` overrides the size field, the body is padded to even length.
void putChunk(Bytes& bytes, const char* id, const Bytes& body, std::optional<std::uint32_t> size = {}) {
    putID(bytes, id);
    // The size field counts the body without the pad byte, as RIFF requires, so a reader has to
    // add the pad itself when it skips a chunk.
    put32(bytes, size.value_or(static_cast<std::uint32_t>(body.size())));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) bytes.push_back(0);
}

// The two derived fields are bytes per second and bytes per frame: 16000 Hz mono at 16 bits gives
// 32000 and 2. A size above 16 adds zero bytes, and a size of 14 cuts off the bit depth.
Bytes fmtBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::size_t size = 16) {
    Bytes body;
    put16(body, tag);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * channels * bits / 8);
    put16(body, channels * bits / 8);
    put16(body, bits);
    body.resize(size, 0);
    return body;
}

// These 12 bytes put the first chunk at offset 12. A 16-byte fmt chunk then ends at 36, and the
// body of a data chunk right after it starts at 44.
Bytes riff() {
    Bytes bytes;
    putID(bytes, "RIFF");
    put32(bytes, 0);  // never checked
    putID(bytes, "WAVE");
    return bytes;
}

// Returns nothing if the call succeeds. Exceptions of other types pass through and fail the test.
std::optional<WAVFormatError> formatErrorOf(const auto& call) {
    try {
        call();
    } catch (const WAVFormatError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(WAVFileWriter, HeaderForNoDataAt16kHzByteForByte) {
    // The canonical header of an empty 16 kHz mono 16-bit file, as
    // `sox -n -r 16000 -c 1 -b 16 e.wav trim 0 0; xxd -p e.wav` writes it.
    EXPECT_EQ(platform::lowerHex(WAVFileWriter::header(0, 16000)),
              "524946462400000057415645666d74201000000001000100803e0000007d0000020010006461746100000000");
}

TEST(WAVFileWriter, SampleRule) {
    struct Case {
        float sample;
        std::int16_t expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Samples are clamped to -1..1, scaled by 32767 and rounded with halves away from zero: 0.5
    // gives 16383.5 and so 16384. The scale is symmetric, so -1 gives -32767 and not -32768. NaN
    // and infinities become silence instead of being clamped.
    const Case cases[] = {
        {1.0f, 32767},        {-1.0f, -32767},  {0.5f, 16384},           {-0.5f, -16384},
        {2.0f, 32767},        {-3.0f, -32767},  {std::nanf(""), 0},      {infinity, 0},
        {-infinity, 0},       {0.0f, 0},        {-0.0f, 0},
        // 16385/32768 x 32767 = 16384.49997 in double; the product in float rounds up to 16384.5.
        {16385.0f / 32768.0f, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(WAVFileWriter::sampleValue(c.sample), c.expected);
    }
    const std::vector<float> samples{1.0f, -1.0f};
    // 32767 is 7fff and -32767 is 8001, stored low byte first.
    EXPECT_EQ(platform::lowerHex(WAVFileWriter::pcm16(samples)), "ff7f0180");
}

TEST(WAVFileWriter, WritesHeaderSamplesAndSizesAndRefusesMisuse) {
    TemporaryFolder folder;
    // The folders sub and dir do not exist yet; the writer has to create them.
    const auto url = folder / "sub/dir/a.wav";
    writeAll(folder / "old.wav", Bytes(100, 7));
    WAVFileWriter writer(url, 8000);
    // The header is on disk as soon as the writer exists, before any sample is appended.
    EXPECT_EQ(readAll(url), WAVFileWriter::header(0, 8000));
    const std::vector<float> samples{0.5f, -0.5f, 0.0f};
    writer.append(samples);
    writer.appendPCM16(Bytes{0x01, 0x02});
    EXPECT_EQ(writer.framesWritten(), 4);
    // Sizes claim nothing until the header is brought up to date.
    EXPECT_EQ(readAll(url).size(), 52u);
    // Byte 40 is the low byte of the data size, still 0 although 8 bytes of samples follow the
    // header.
    EXPECT_EQ(readAll(url)[40], 0);
    writer.flushHeader();
    EXPECT_EQ(readAll(url)[40], 8);
    // Three bytes would end in the middle of a 16-bit sample.
    EXPECT_THROW(writer.appendPCM16(Bytes{1, 2, 3}), std::logic_error);
    // 4 frames at 8000 Hz last 0.0005 s. Finishing a second time is allowed and returns the same
    // duration.
    EXPECT_DOUBLE_EQ(writer.finish(), 0.0005);
    EXPECT_TRUE(writer.isFinished());
    EXPECT_DOUBLE_EQ(writer.finish(), 0.0005);

    Bytes expected = WAVFileWriter::header(8, 8000);
    // 0.5 is 16384 or 0x4000, and -0.5 is 0xC000, both low byte first. The last two bytes are the
    // raw PCM, passed through unchanged.
    for (std::uint8_t byte : {0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x01, 0x02}) expected.push_back(byte);
    EXPECT_EQ(readAll(url), expected);

    // Appending nothing is still accepted after the end; appending samples is not.
    writer.append({});
    EXPECT_THROW(writer.append(samples), std::logic_error);
    EXPECT_THROW(writer.appendPCM16(Bytes{1, 2}), std::logic_error);

    // A replaced file starts afresh; a dropped writer keeps the sizes of its last update.
    {
        WAVFileWriter again(url, 16000);
        again.append(samples);
        again.updateHeader();
        again.append(samples);
    }
    const Bytes left = readAll(url);
    // Both batches of 6 bytes are in the file, but the size field below covers just the first,
    // written before the last update.
    EXPECT_EQ(left.size(), 44u + 12u);
    EXPECT_EQ(left[40], 6);
}

TEST(WAVFileWriter, FailsWithTheFileSystemErrorAndThePath) {
    TemporaryFolder folder;
    writeAll(folder / "plain", Bytes{1});
    try {
        WAVFileWriter writer(folder / "plain/a.wav", 16000);
        FAIL() << "wrote below a plain file";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::not_a_directory);
    }
}

/// The descriptor this process holds open on `path`, found through /proc/self/fd; -1 if none.
int descriptorOpenOn(const std::filesystem::path& path) {
    // The links in /proc/self/fd name resolved paths, so the wanted path is resolved too before
    // comparing.
    const auto wanted = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error code overload is used because a descriptor may be gone by the time its link is
        // read. A failed read gives an empty path, which matches nothing.
        if (std::filesystem::read_symlink(entry.path(), error) == wanted) return std::stoi(entry.path().filename());
    }
    return -1;
}

TEST(WAVFileWriter, ReportsAFailedSyncAndStaysUnfinished) {
    TemporaryFolder folder;
    const auto url = folder / "a.wav";
    WAVFileWriter writer(url, 16000);
    writer.append(std::vector<float>{0.5f});
    // /dev/null takes positioned writes but refuses fsync, as a failing disk would.
    const int descriptor = descriptorOpenOn(url);
    ASSERT_GE(descriptor, 0);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    // Puts /dev/null under the descriptor number the writer already holds, so its next writes and
    // syncs go there without its knowing.
    ASSERT_EQ(::dup2(null, descriptor), descriptor);
    ::close(null);
    EXPECT_THROW(writer.flushHeader(), std::filesystem::filesystem_error);
    EXPECT_THROW(writer.finish(), std::filesystem::filesystem_error);
    // A writer that called itself finished here would pass off unsynced data as saved.
    EXPECT_FALSE(writer.isFinished());
}

TEST(WAVHeaderInfo, ChunkWalk) {
    // Exactly one of the two optionals is set in each case. The expected values are rate,
    // channels, bits, offset of the samples and number of sample bytes.
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<WAVHeaderInfo> expected;
        std::optional<WAVFormatError> error;
    };
    const Bytes threeSeconds(96000, 0);
    std::vector<Case> cases;
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        putChunk(b, "data", {});
        cases.push_back({"header only", b, WAVHeaderInfo{16000, 1, 16, 44, 0}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        // A size of 0 with bytes after it is taken as a header that was not updated, so the data
        // runs to the end of the file: 96000 bytes.
        putChunk(b, "data", threeSeconds, 0u);
        cases.push_back({"size never filled in", b, WAVHeaderInfo{16000, 1, 16, 44, 96000}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        // The claimed 1000 bytes are cut to the 11 present and then to whole 2-byte frames, which
        // leaves 10.
        putChunk(b, "data", Bytes(11, 0), 1000u);
        b.pop_back();  // no pad byte: the file ends on an odd byte
        cases.push_back({"size beyond the file, odd remainder", b, WAVHeaderInfo{16000, 1, 16, 44, 10}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 2, 44100, 16));
        // A stereo frame takes 4 bytes, so 10 bytes hold two frames and the last 2 bytes are left
        // out.
        putChunk(b, "data", Bytes(10, 0));
        cases.push_back({"part of a stereo frame", b, WAVHeaderInfo{44100, 2, 16, 44, 8}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        // 8 header bytes, 5 body bytes and 1 pad byte move the samples from 44 to 58. Without the
        // pad the walk would look for the next chunk one byte too early.
        putChunk(b, "LIST", Bytes(5, 'x'));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"odd chunk skipped with its pad", b, WAVHeaderInfo{16000, 1, 16, 58, 4}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16, 18));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"fmt of 18", b, WAVHeaderInfo{16000, 1, 16, 46, 4}, {}});
    }
    {
        Bytes b = riff();
        // The 40-byte fmt body is 24 longer than the plain one, so the samples start at 44 + 24 =
        // 68.
        putChunk(b, "fmt ", fmtBody(0xFFFE, 1, 16000, 16, 40));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"extensible", b, WAVHeaderInfo{16000, 1, 16, 68, 4}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 8000, 16));
        putChunk(b, "fmt ", fmtBody(1, 1, 22050, 16));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"a later fmt replaces", b, WAVHeaderInfo{22050, 1, 16, 68, 4}, {}});
    }
    {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(3, 1, 16000, 32));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"float", b, {}, WAVFormatError::unsupported("format 3, 32-bit, 1 ch")});
    }
    {
        Bytes b = riff();
        // With no channels a frame would be 0 bytes long, and the data could not be divided into
        // frames.
        putChunk(b, "fmt ", fmtBody(1, 0, 16000, 16));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"no channels", b, {}, WAVFormatError::unsupported("format 1, 16-bit, 0 ch")});
    }
    {
        Bytes b = riff();
        // The message names format, bits and channels but not the rate, so it reads like a
        // supported format.
        putChunk(b, "fmt ", fmtBody(1, 1, 0, 16));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"no rate", b, {}, WAVFormatError::unsupported("format 1, 16-bit, 1 ch")});
    }
    {
        Bytes b = riff();
        // One byte less than the RIFF and WAVE prefix needs.
        b.resize(11);
        cases.push_back({"11 bytes", b, {}, WAVFormatError::tooShort()});
    }
    {
        Bytes b = riff();
        // Long enough for the prefix, but the 4 bytes after it are too few for a chunk header.
        // With no fmt chunk found, the file counts as not WAV instead of too short.
        b.resize(16, 0);
        cases.push_back({"16 bytes", b, {}, WAVFormatError::notWAV()});
    }
    {
        Bytes b = riff();
        b[0] = 'R', b[1] = 'I', b[2] = 'F', b[3] = 'X';
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        cases.push_back({"not RIFF", b, {}, WAVFormatError::notWAV()});
    }
    {
        Bytes b = riff();
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"data before fmt", b, {}, WAVFormatError::unsupported("data chunk before fmt chunk")});
    }
    {
        Bytes b = riff();
        // 14 bytes end just before the bit depth.
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16, 14));
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"short fmt", b, {}, WAVFormatError::unsupported("Short fmt chunk")});
    }
    {
        Bytes b = riff();
        putID(b, "fmt ");
        // The chunk claims 16 bytes, but the file stops at 30, 10 bytes into its body.
        put32(b, 16);
        b.resize(30, 0);
        cases.push_back({"fmt beyond the file", b, {}, WAVFormatError::unsupported("Short fmt chunk")});
    }
    {
        // A size near 2^32 must end the walk, not wrap the position back into the prefix.
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        // In 32 bits the next position would be 36 + 8 + 0xFFFFFFF3 + 1 for the pad, which wraps
        // to 32.
        putChunk(b, "JUNK", Bytes(8, 0), 0xFFFFFFF3u);
        putChunk(b, "data", Bytes(4, 0));
        cases.push_back({"huge chunk", b, {}, WAVFormatError::unsupported("No data chunk")});
    }
    // The walk sees the first 65536 bytes. A data header at 65528 just fits, as its 8 bytes end
    // there; one at 65530 does not.
    for (const std::size_t junk : {std::size_t{65528 - 44}, std::size_t{65530 - 44}}) {
        // With the fmt chunk ending at 36, a JUNK body of n bytes puts "data" at 44 + n.
        const bool found = 44 + junk <= 65528;
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, 1, 16000, 16));
        putChunk(b, "JUNK", Bytes(junk, 0));
        putChunk(b, "data", Bytes(100, 0));
        cases.push_back({found ? "data at 65528" : "data at 65530", b,
                         found ? std::optional(WAVHeaderInfo{16000, 1, 16, static_cast<std::int64_t>(52 + junk), 100})
                               : std::nullopt,
                         found ? std::nullopt : std::optional(WAVFormatError::unsupported("No data chunk"))});
    }
    {
        Bytes b = riff();
        // The junk fills the rest of that prefix. Without a fmt chunk the error is that this is no
        // WAV file, not that the data chunk is absent.
        putChunk(b, "JUNK", Bytes(65600, 0));
        cases.push_back({"no fmt at all", b, {}, WAVFormatError::notWAV()});
    }
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = folder / "f.wav";
        writeAll(url, c.bytes);
        if (c.expected) {
            EXPECT_EQ(WAVHeaderInfo::read(url), *c.expected);
        } else {
            EXPECT_EQ(formatErrorOf([&] { WAVHeaderInfo::read(url); }), c.error);
        }
    }
    EXPECT_THROW(WAVHeaderInfo::read(folder / "missing.wav"), std::filesystem::filesystem_error);
}

TEST(WAVHeaderInfo, APipeNamedLikeAWAVFileIsRefusedAtOnce) {
    TemporaryFolder folder;
    const auto url = folder / "import.wav";
    // Opening a pipe for reading normally blocks until some process opens it for writing, and none
    // does here.
    ASSERT_EQ(::mkfifo(url.c_str(), 0600), 0);
    // In a child with an alarm: an open that waited for a writer would hang the reader for good.
    const int status = test::inChild([&] {
        ::alarm(10);
        // The child reports 0 for the expected error, 1 for another format error and 2 if the read
        // returned normally.
        try {
            (void)WAVHeaderInfo::read(url);
        } catch (const WAVFormatError& error) {
            return error == WAVFormatError::tooShort() ? 0 : 1;
        }
        return 2;
    });
    EXPECT_EQ(status, 0);
}

TEST(WAVFrameReader, ReadsRawFramesOrRefuses) {
    TemporaryFolder folder;
    const auto url = folder / "f.wav";
    // Asking for no frames gives an empty result even though the file does not exist.
    EXPECT_TRUE(WAVFrameReader::read(folder / "missing.wav", 5, 0).empty());
    {
        WAVFileWriter writer(url, 16000);
        writer.appendPCM16(Bytes{1, 2, 3, 4, 5, 6});
        writer.finish();
    }
    // Positions count frames, not bytes: frame 1 starts at the third sample byte.
    EXPECT_EQ(WAVFrameReader::read(url, 1, 2), (Bytes{3, 4, 5, 6}));
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    struct Refused {
        std::int64_t first, count;
    };
    // The file has 3 frames. The first three ranges run past the end, the next two are negative,
    // and the last two overflow 64 bits if the byte offset or the end frame is computed without a
    // check first.
    for (const Refused r : {Refused{2, 2}, Refused{3, 1}, Refused{100, 1}, Refused{-1, 1}, Refused{0, -1},
                            Refused{most / 2, 1}, Refused{1, most}}) {
        SCOPED_TRACE(std::to_string(r.first) + " " + std::to_string(r.count));
        EXPECT_EQ(formatErrorOf([&] { WAVFrameReader::read(url, r.first, r.count); }), WAVFormatError::tooShort());
    }
}

TEST(WAVRepair, MendsSizesAndRefusesWhatItCannotUse) {
    TemporaryFolder folder;
    const auto url = folder / "f.wav";

    // A 44-byte header of zeros, 32000 sample bytes and one stray byte, like a recording that
    // stopped in the middle of a sample.
    Bytes zeroed(32045, 0);
    // A mark inside the samples shows that the repair leaves them as they are.
    zeroed[100] = 9;
    writeAll(url, zeroed);
    // The blank header is rebuilt for 16000 Hz mono: 32000 bytes are 16000 frames or 1 s.
    EXPECT_DOUBLE_EQ(WAVRepair::repairHeader(url), 1.0);
    Bytes expected = WAVFileWriter::header(32000, 16000);
    // One byte shorter than before: the repair also cuts off the half sample at the end.
    expected.resize(32044, 0);
    expected[100] = 9;
    EXPECT_EQ(readAll(url), expected);
    // A repeated repair finds nothing to change.
    EXPECT_DOUBLE_EQ(WAVRepair::repairHeader(url), 1.0);
    EXPECT_EQ(readAll(url), expected);

    Bytes stereo = WAVFileWriter::header(8, 8000);
    // Byte 22 is the low byte of the channel count.
    stereo[22] = 2;
    stereo.resize(52, 0);
    writeAll(url, stereo);
    EXPECT_EQ(formatErrorOf([&] { WAVRepair::repairHeader(url); }),
              WAVFormatError::unsupported("format 1, 16-bit, 2 ch"));
    // A refused file must stay byte for byte as it was.
    EXPECT_EQ(readAll(url), stereo);

    writeAll(url, Bytes(43, 0));
    EXPECT_EQ(formatErrorOf([&] { WAVRepair::repairHeader(url); }), WAVFormatError::tooShort());

    struct Check {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        WAVFormatError error;
    };
    // Each case changes a single byte of a valid header. 0xFE touches just the low byte of the
    // format tag, so the message says 254 and not 65534.
    const Check checks[] = {
        {"no RIFF", 0, 'X', WAVFormatError::notWAV()},
        {"no WAVE", 8, 'X', WAVFormatError::notWAV()},
        {"no fmt", 12, 'X', WAVFormatError::unsupported("Not a 44-byte PCM header")},
        {"fmt of 18", 16, 18, WAVFormatError::unsupported("Not a 44-byte PCM header")},
        {"no data", 36, 'X', WAVFormatError::unsupported("Not a 44-byte PCM header")},
        {"extensible", 20, 0xFE, WAVFormatError::unsupported("format 254, 16-bit, 1 ch")},
        {"8-bit", 34, 8, WAVFormatError::unsupported("format 1, 8-bit, 1 ch")},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        Bytes header = WAVFileWriter::header(0, 16000);
        header[c.at] = c.value;
        EXPECT_EQ(formatErrorOf([&] { WAVRepair::checkCanonicalHeader(header); }), c.error);
    }
    Bytes noRate = WAVFileWriter::header(0, 16000);
    // 16000 is 0x3E80, so these two bytes hold the whole rate and clearing them makes it 0.
    noRate[24] = noRate[25] = 0;
    EXPECT_EQ(formatErrorOf([&] { WAVRepair::checkCanonicalHeader(noRate); }),
              WAVFormatError::unsupported("format 1, 16-bit, 1 ch"));
    // A valid header yields its sample rate.
    EXPECT_EQ(WAVRepair::checkCanonicalHeader(WAVFileWriter::header(0, 44100)), 44100);
}

TEST(WAVRepair, SizesPastFourGiBSaturateInsteadOfWrapping) {
    TemporaryFolder folder;
    const auto url = folder / "big.wav";
    writeAll(url, WAVFileWriter::header(0, 16000));
    // A sparse file: 4 GiB + 1000 bytes of data take no room on disk.
    const std::uint64_t size = 44 + (std::uint64_t{1} << 32) + 1000;
    ASSERT_EQ(::truncate(url.c_str(), static_cast<off_t>(size)), 0);
    const double seconds = WAVRepair::repairHeader(url);
    // The duration comes from the real file size, since the saturated size field is too small to
    // give it.
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>((size - 44) / 2) / 16000.0);
    std::ifstream in(url, std::ios::binary);
    // Reads just the header, as loading the whole file would take over 4 GiB of memory.
    Bytes first(44);
    in.read(reinterpret_cast<char*>(first.data()), 44);
    EXPECT_EQ(platform::lowerHex(Bytes(first.begin() + 4, first.begin() + 8)), "ffffffff");
    EXPECT_EQ(platform::lowerHex(Bytes(first.begin() + 40, first.end())), "ffffffff");
    // The reader takes the saturated size as "never filled in": all the data is there.
    EXPECT_EQ(WAVHeaderInfo::read(url).dataBytes, static_cast<std::int64_t>(size - 44));
    // The writer's header saturates the same way.
    const Bytes written = WAVFileWriter::header(std::int64_t{1} << 32, 16000);
    // 2^32 is one more than the size field can hold. Wrapped, it would be stored as 0 and look
    // like a file without data.
    EXPECT_EQ(platform::lowerHex(Bytes(written.begin() + 4, written.begin() + 8)), "ffffffff");
    EXPECT_EQ(platform::lowerHex(Bytes(written.begin() + 40, written.end())), "ffffffff");
}

TEST(WaveformPeaks, BucketsAndScale) {
    TemporaryFolder folder;
    const auto url = folder / "f.wav";
    // Each call replaces the file. The samples of a stereo file are listed frame by frame, left
    // and right in turn.
    auto write = [&](const std::vector<std::int16_t>& samples, std::uint32_t channels = 1) {
        Bytes b = riff();
        putChunk(b, "fmt ", fmtBody(1, channels, 16000, 16));
        Bytes data;
        for (std::int16_t s : samples) put16(data, static_cast<std::uint16_t>(s));
        putChunk(b, "data", data);
        writeAll(url, b);
    };
    write({});
    // A file without samples still yields the number of peaks asked for, as zeros.
    EXPECT_EQ(WaveformPeaks::peaks(url, 3), (std::vector<float>{0, 0, 0}));
    // With no peaks asked for, the missing file causes no error.
    EXPECT_TRUE(WaveformPeaks::peaks(folder / "missing", 0).empty());

    // T = 10 and 4 bins: frames 0-2, 3-4, 5-7, 8-9.
    write({100, 0, 0, 0, 200, 300, 0, 0, 0, 400});
    const float s = 1.0f / 32767.0f;
    // Frame i falls in bucket i * 4 / 10, rounded down, and each bucket keeps its largest absolute
    // sample on a scale where 32767 is 1.
    EXPECT_EQ(WaveformPeaks::peaks(url, 4), (std::vector<float>{100 * s, 200 * s, 300 * s, 400 * s}));
    write({0, 0, 0, 32767, 1, 0, 0, 0, 0, 0});
    // The loud frame 3 is the first of bucket 1, so a boundary one frame off would put the peak in
    // bucket 0.
    EXPECT_EQ(WaveformPeaks::peaks(url, 4)[1], 1.0f);
    EXPECT_EQ(WaveformPeaks::peaks(url, 4)[2], 0.0f);
    // T = 2 and 4 bins: frames 0 and 1 fall in buckets 0 and 2.
    write({-32768, 16384});
    // 32768 / 32767 is slightly over 1 and is cut to 1. Buckets that no frame falls in stay 0.
    EXPECT_EQ(WaveformPeaks::peaks(url, 4), (std::vector<float>{1.0f, 0, 16384 * s, 0}));
    // Every channel of a frame counts.
    write({1, -500, 2, 3}, 2);
    EXPECT_EQ(WaveformPeaks::peaks(url, 2), (std::vector<float>{500 * s, 3 * s}));
}

TEST(WaveformPeaks, Resample) {
    struct Case {
        std::vector<float> peaks;
        std::int64_t count;
        std::vector<float> expected;
    };
    // Going to fewer peaks keeps the largest of each group, so no loud spot is lost: 0.1, 0.5 and
    // 0.2, 0.9 become 0.5 and 0.9. Going to more interpolates linearly with the ends fixed, so 0
    // and 1 get 0.5 between them. A lone peak is repeated, no peaks give zeros, and a count of 0
    // gives an empty result.
    const Case cases[] = {
        {{0.1f, 0.5f, 0.2f, 0.9f}, 2, {0.5f, 0.9f}},
        {{0.0f, 1.0f}, 3, {0.0f, 0.5f, 1.0f}},
        {{0.3f}, 4, {0.3f, 0.3f, 0.3f, 0.3f}},
        {{0.1f, 0.2f, 0.3f}, 3, {0.1f, 0.2f, 0.3f}},
        {{0.4f, 0.1f, 0.2f}, 2, {0.4f, 0.2f}},
        {{}, 2, {0.0f, 0.0f}},
        {{0.5f}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(WaveformPeaks::resample(c.peaks, c.count), c.expected);
    }
}

}  // namespace
}  // namespace voxwell::core
