/*
 * Tests how a byte stream is cut into lines and how lines are written out again, one message to a
 * line. The splitter cases go through split(), which feeds the same input in several ways and
 * compares the results, so a line end that falls between two reads is covered. The writer cases
 * use a real pipe: they need a reader running before large writes, and the write end closed before
 * the reader is joined. The last two tests cover the log line on standard error and the folding of
 * a JSON reply onto one line.
 */
#include "VoxwellMCP/helper/LineSplitter.h"
#include "VoxwellMCP/helper/LineWriter.h"
#include "VoxwellMCP/helper/LogToStderr.h"
#include "VoxwellMCP/helper/OneLineReply.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace voxwell::mcp {
namespace {

using Line = LineSplitter::Line;
using TooLong = LineSplitter::TooLong;
using Result = LineSplitter::Result;

// Gathers results from the callback form of push, which may deliver no line or several for one
// piece. An unfinished last line comes only from finish().
std::vector<Result> splitInPieces(std::size_t maxLine, const std::vector<std::string_view>& pieces) {
    LineSplitter splitter(maxLine);
    std::vector<Result> lines;
    for (auto piece : pieces) splitter.push(piece, [&](Result line) { lines.push_back(std::move(line)); });
    if (auto last = splitter.finish()) lines.push_back(std::move(*last));
    return lines;
}

// The one-byte push returns its line directly, as one byte can end at most one line.
std::vector<Result> splitByteByByte(std::size_t maxLine, std::string_view input) {
    LineSplitter splitter(maxLine);
    std::vector<Result> lines;
    // The cast matters where char is signed: it keeps bytes from 0x80 up in the range 128 to 255.
    for (char c : input)
        if (auto line = splitter.push(static_cast<std::uint8_t>(c))) lines.push_back(std::move(*line));
    if (auto last = splitter.finish()) lines.push_back(std::move(*last));
    return lines;
}

// Byte by byte, in one run, and cut in two at every place: the lines must be the same.
std::vector<Result> split(std::size_t maxLine, std::string_view input) {
    // The byte-by-byte result is the reference that the caller gets back. A mismatch in the other
    // ways is reported without stopping the test.
    const auto lines = splitByteByByte(maxLine, input);
    EXPECT_EQ(splitInPieces(maxLine, {input}), lines);
    // The cuts cost one full pass for each position, so long inputs skip them: a 4 MiB line would
    // need over four million passes of 4 MiB.
    if (input.size() < 64) {
        // Both ends are included, so an empty first or last piece is tried too. For "a\r\n", cut 2
        // parts the carriage return from its line feed.
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            EXPECT_EQ(splitInPieces(maxLine, {input.substr(0, cut), input.substr(cut)}), lines) << cut;
        }
    }
    return lines;
}

TEST(LineSplitterTest, CutsAtLineFeedsAndDropsOneTrailingCarriageReturn) {
    // A small limit, so that the cases also cross it.
    struct Case {
        const char* input;
        std::vector<Result> expected;
    };
    // With the limit of 8, "1234567\r\n" has eight bytes before the line feed and passes, while
    // "12345678\r\n" has nine and is too long. Empty input gives no line at all, but "\r\n" gives
    // one empty line.
    const std::vector<Case> cases = {
        {"a\nb\n", {Line{"a"}, Line{"b"}}},
        {"a\r\n", {Line{"a"}}},
        {"\r\n", {Line{""}}},
        {"\n\n", {Line{""}, Line{""}}},
        {"a\r\r\n", {Line{"a\r"}}},
        {"a\rb\n", {Line{"a\rb"}}},
        {"last", {Line{"last"}}},
        {"last\r", {Line{"last"}}},
        {"done\n", {Line{"done"}}},
        {"", {}},
        {"12345678\n", {Line{"12345678"}}},
        {"123456789\nok\n", {TooLong{}, Line{"ok"}}},
        {"12345678\r\nok", {TooLong{}, Line{"ok"}}},
        {"1234567\r\n", {Line{"1234567"}}},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control characters, so a failing case shows its \r and \n.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(split(8, c.input), c.expected);
    }
}

TEST(LineSplitterTest, ALineMayHoldExactlyMaxLineBytes) {
    const std::size_t max = 4'194'304;
    const std::string full(max, 'x');
    EXPECT_EQ(split(max, full + "\nnext\n"), (std::vector<Result>{Line{full}, Line{"next"}}));
    EXPECT_EQ(split(max, full + "x\nnext\n"), (std::vector<Result>{TooLong{}, Line{"next"}}));
    // The carriage return counts: it is dropped only after the line was kept whole.
    EXPECT_EQ(split(max, full + "\r\nnext\n"), (std::vector<Result>{TooLong{}, Line{"next"}}));
    // With no line feed, the overlong line is still reported, by finish().
    EXPECT_EQ(split(max, full + "x"), (std::vector<Result>{TooLong{}}));
}

TEST(LineSplitterTest, FinishLeavesTheSplitterEmpty) {
    LineSplitter splitter(4);
    // The fifth byte already crosses the limit of 4, yet no push reports it: the result comes
    // once, when the line ends.
    for (char c : std::string_view("toolong"))
        EXPECT_EQ(splitter.push(static_cast<std::uint8_t>(c)), std::nullopt);
    EXPECT_EQ(splitter.finish(), Result(TooLong{}));
    EXPECT_EQ(splitter.finish(), std::nullopt);
    // After finish() the next byte starts a new line, with nothing left of the overlong one.
    EXPECT_EQ(splitter.push('a'), std::nullopt);
    EXPECT_EQ(splitter.push('\n'), Result(Line{"a"}));
}

// Owns both ends of a pipe. The value -1 marks an end as closed, so a test may close one early and
// the destructor will skip it.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        // Without this reset the destructor would close the same number again, which may by then
        // belong to another open file.
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    /// Everything until every write end is closed.
    std::string readAll() const {
        std::string all;
        char buffer[4096];
        // Zero means end of file and -1 an error. Either ends the loop and returns what has been
        // read so far.
        ssize_t got;
        while ((got = ::read(read, buffer, sizeof buffer)) > 0) all.append(buffer, std::size_t(got));
        return all;
    }
};

TEST(LineWriterTest, WritesEachLineWholeWithItsLineFeed) {
    Pipe pipe;
    int closed = 0;
    LineWriter writer(pipe.write, [&] { ++closed; });
    // Lines far larger than the pipe's buffer, from several threads at once, must not interleave.
    const std::string big(200'000, 'b');
    std::string output;
    // The reader must run before the writers start, or they would block on the full pipe and never
    // be joined.
    std::thread reader([&] { output = pipe.readAll(); });
    {
        // Leaving this scope joins the four threads, so "{}" is written after all big lines and
        // must come last in the output.
        std::vector<std::jthread> writers;
        for (int i = 0; i < 4; ++i) writers.emplace_back([&] { writer.write(big); });
    }
    writer.write("{}");
    // The reader sees end of file only after this close, so joining it first would hang.
    pipe.closeWrite();
    reader.join();
    // The four big lines are equal, so the order in which the threads got their turn does not
    // matter.
    EXPECT_EQ(output, big + "\n" + big + "\n" + big + "\n" + big + "\n" + "{}\n");
    EXPECT_EQ(closed, 0);
}

TEST(LineWriterTest, AFailedWriteClosesTheWriterAndRunsTheActionOnce) {
    // By default a write to a pipe without a reader ends the process with SIGPIPE. Once the signal
    // is ignored, the write fails with an error that the writer can handle.
    std::signal(SIGPIPE, SIG_IGN);  // as the helper does at start-up
    Pipe pipe;
    pipe.closeRead();
    int closed = 0;
    LineWriter writer(pipe.write, [&] { ++closed; });
    writer.write("one");
    writer.write("two");
    writer.write("three");
    EXPECT_EQ(closed, 1);
}

TEST(LogToStderrTest, WritesOnePrefixedLine) {
    ::testing::internal::CaptureStderr();
    logToStderr("asked Voxwell for permission: pending");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "voxwell-mcp: asked Voxwell for permission: pending\n");
}

TEST(OneLineReplyTest, MakesAnAppReplyOneLine) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> expected;
    };
    // A reply without a line feed comes back byte for byte, even its trailing carriage return,
    // unless it is empty or blank. One with a line feed is parsed and written compactly, which
    // also puts "b" before "id", and must be an object or array.
    const std::vector<Case> cases = {
        {"no line feed: unchanged, even when not JSON", "not json \r", "not json \r"},
        {"line feeds between tokens", "{\n  \"id\" : 1,\n  \"b\": [1, \"a/b\"]\n}\n",
         R"({"b":[1,"a/b"],"id":1})"},
        {"an array", "[1,\n2]", "[1,2]"},
        {"not JSON", "{\n", std::nullopt},
        {"a top-level text", "\"a\"\n", std::nullopt},
        {"a top-level number", "1\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"blank", " \t\r", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oneLineReply(c.reply), c.expected);
    }
}

}  // namespace
}  // namespace voxwell::mcp
