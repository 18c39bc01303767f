/*
 * Checks how device reports and shared choices become JSON bytes and come back. Writing enforces
 * limits on counts, text lengths, valid UTF-8 and total size, and gives no value when one is
 * broken; reading applies none of the size limits. The exact bytes are compared with fixed strings
 * and with what Python writes. fitChoices, which drops marks until the choices can be written, is
 * compared with a slow reference version. Small builders make inputs that sit on a limit or one
 * past it.
 */
#include "VoxwellCore/contracts/ModelRowCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Unicode.h"

namespace voxwell::core {
namespace {

namespace codec = ModelRowCodec;
using platform::Bytes;
using platform::Uuid;

// The order of these two matters: deviceA sorts before deviceF, and the tie tests rely on it.
const Uuid deviceA = *Uuid::parse("0A000000-0000-4000-8000-000000000000");
const Uuid deviceF = *Uuid::parse("F0000000-0000-4000-8000-000000000000");

std::string repeat(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// The smallest useful row: a key, the status "r" and the number 1. Optional fields are left empty
// and do not appear in the JSON.
DeviceReport::Row row(std::string k) { return DeviceReport::Row{std::move(k), "r", 1, {}, {}, {}, {}, {}}; }

DeviceReport reportOf(std::size_t rows) {
    DeviceReport report;
    for (std::size_t i = 0; i < rows; ++i) report.rows.push_back(row("local|mlx|m" + std::to_string(i)));
    return report;
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Called inside the decoding expression, so a temporary string passed here lives until decoding
// has finished.
std::optional<platform::ByteView> view(const std::string& json) { return platform::asBytes(json); }

SharedChoices::Mark markOf(std::int64_t rev, Uuid by = deviceA) { return SharedChoices::Mark{rev, by, false}; }

// Keys rise while revs fall: m1000 has rev 1000 and m1128 has rev 872. Dropping by lowest rev
// therefore starts at the last key, and code that dropped in key order would be caught.
SharedChoices withMarks(std::size_t count) {
    SharedChoices choices;
    for (std::size_t i = 0; i < count; ++i) choices.marks["m" + std::to_string(1000 + i)] = markOf(1000 - std::int64_t(i));
    return choices;
}

// Reports

TEST(ModelRowCodecTest, ReportRowLimits) {
    // The model name is measured after the tag rule. 113 bytes plus the 7 of ":latest" make
    // exactly 120 and pass, and a name of 118 bytes plus ":t" already has its tag, so nothing is
    // added to its 120.
    const struct {
        const char* name;
        DeviceReport report;
        bool encodes;
    } cases[] = {
        {"32 rows", reportOf(32), true},
        {"33 rows", reportOf(33), false},
        {"no rows", DeviceReport{}, true},
        // The tag rule makes a 115-byte Ollama model name 122 bytes long.
        {":latest past 120", DeviceReport{1, false, false, {}, {}, {row("local|ollama|" + std::string(115, 'm'))}}, false},
        {":latest to 120", DeviceReport{1, false, false, {}, {}, {row("local|ollama|" + std::string(113, 'm'))}}, true},
        {"tagged 120", DeviceReport{1, false, false, {}, {}, {row("local|ollama|" + std::string(118, 'm') + ":t")}}, true},
        {"unknown of 160", DeviceReport{1, false, false, {}, {}, {row(std::string(160, 'u'))}}, true},
        {"unknown of 161", DeviceReport{1, false, false, {}, {}, {row(std::string(161, 'u'))}}, false},
        // 147 bytes of text grow past 160 with ":latest".
        {"id past 160 by the tag", DeviceReport{1, false, false, {}, {}, {row("local|ollama|" + std::string(60, 'm') + "|" + std::string(73, 'n'))}}, false},
        {"hosted model of 121", DeviceReport{1, false, false, {}, {}, {row("hosted|c|" + std::string(121, 'm'))}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A report over a limit gives no value at all; rows are not cut to make it fit.
        EXPECT_EQ(codec::encodeReport(c.report).has_value(), c.encodes);
    }
}

TEST(ModelRowCodecTest, ReportSizeLimitIsInclusive) {
    DeviceReport report;
    // The name is set to empty rather than left out, so the bytes of the field itself are part of
    // the measured size. Each 'n' then adds exactly one byte, as it needs no escaping.
    report.name = "";
    const std::size_t bare = codec::encodeReport(report)->size();
    report.name = std::string(codec::maxReportBytes - bare, 'n');
    const auto exact = codec::encodeReport(report);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), codec::maxReportBytes);
    report.name->push_back('n');
    EXPECT_FALSE(codec::encodeReport(report));
}

TEST(ModelRowCodecTest, TextsThatAreNotUTF8AreNotWritten) {
    DeviceReport report;
    // The byte FF cannot occur in UTF-8. The later texts break it in other ways, with a sequence
    // cut short, a surrogate and a lone continuation byte, each in a different field.
    report.name = "bad \xFF";
    EXPECT_FALSE(codec::encodeReport(report));
    // The previous bad text is removed first, so only the new one can cause the refusal.
    report.name.reset();
    report.rows.push_back(row("apple"));
    report.rows[0].m = "\xC3";
    EXPECT_FALSE(codec::encodeReport(report));

    SharedChoices choices;
    choices.marks["\xE2\x82"] = markOf(1);
    EXPECT_FALSE(codec::encodeChoices(choices));
    choices.marks.clear();
    choices.prompt = SharedChoices::PromptPart{1, deviceA, "\xED\xA0\x80"};  // a surrogate
    EXPECT_FALSE(codec::encodeChoices(choices));
    choices.prompt.reset();
    choices.list = SharedChoices::ListPart{1, deviceA, {"ok", "\x80"}, 0};
    EXPECT_FALSE(codec::encodeChoices(choices));
}

TEST(ModelRowCodecTest, DecodingAppliesNoLimit) {
    EXPECT_FALSE(codec::decodeReport(std::nullopt));
    EXPECT_FALSE(codec::decodeReport(view("[]")));
    // A row without its key makes the whole report unreadable; the row is not skipped.
    EXPECT_FALSE(codec::decodeReport(view(R"({"rows":[{"s":"r","f":1}]})")));
    EXPECT_FALSE(codec::decodeReport(view("{")));
    EXPECT_FALSE(codec::decodeReport(view("{\"name\":\"\xFF\"}")));
    // Built with toJSON because encodeReport would refuse 40 rows. Reading accepts them, and
    // likewise 500 marks below, though neither could be written.
    const auto forty = codec::decodeReport(view(reportOf(40).toJSON().encoded()));
    ASSERT_TRUE(forty);
    EXPECT_EQ(forty->rows.size(), 40u);

    EXPECT_FALSE(codec::decodeChoices(std::nullopt));
    EXPECT_FALSE(codec::decodeChoices(view("null")));
    const auto many = codec::decodeChoices(view(withMarks(500).toJSON().encoded()));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->marks.size(), 500u);
}

// Shared choices

TEST(ModelRowCodecTest, ChoicesLimits) {
    const auto listOf = [](std::size_t rows) {
        SharedChoices choices;
        choices.list = SharedChoices::ListPart{1, deviceA, std::vector<std::string>(rows, "r"), 5};
        return choices;
    };
    // A prompt part without text is valid, and so is a negative rev.
    const auto promptOf = [](std::optional<std::string> text) {
        SharedChoices choices;
        choices.prompt = SharedChoices::PromptPart{-3, deviceF, std::move(text)};
        return choices;
    };
    // Counts checked with python3: len(regex.findall(r'\X', s)) and len(s.encode()).
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";                                    // 🇫🇷: 2 scalars, 8 bytes
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // ZWJ: 5 scalars, 18 bytes
    const std::string combined = "e\xCC\x81";                                                         // e + U+0301: 3 bytes
    const std::string grinning = "\xF0\x9F\x98\x80";                                                  // one scalar, 4 bytes
    // 1000 characters each: 1794 scalars in 4097 bytes, and 1796 scalars in 4096 bytes.
    const std::string over = repeat(flag, 300) + family + repeat(combined, 490) + std::string(209, 'a');
    // Compared with the text above, one flag and two plain letters give way to three combined
    // characters: 8 + 2 bytes out, 9 in. The character count stays at 1000 while the size drops by
    // one byte to 4096, so the byte limit alone separates the two.
    const std::string exact = repeat(flag, 299) + family + repeat(combined, 493) + std::string(207, 'a');
    ASSERT_EQ(platform::graphemeCount(over), 1000u);
    ASSERT_EQ(platform::graphemeCount(exact), 1000u);
    ASSERT_EQ(over.size(), 4097u);
    ASSERT_EQ(exact.size(), 4096u);
    // The prompt has a limit of 1000 characters and one of 4096 bytes. 1001 emoji take only 4004
    // bytes and 1001 combined characters only 3003, so both fail on characters; 4096 ASCII letters
    // fit the bytes but are far too many characters.
    const struct {
        const char* name;
        SharedChoices choices;
        bool encodes;
    } cases[] = {
        {"96 list rows", listOf(96), true},
        {"97 list rows", listOf(97), false},
        {"128 marks", withMarks(128), true},
        {"129 marks", withMarks(129), false},
        {"no prompt text", promptOf(std::nullopt), true},
        {"1000 four-byte characters", promptOf(repeat(grinning, 1000)), true},
        {"1001 four-byte characters", promptOf(repeat(grinning, 1001)), false},
        {"1000 characters in 4097 bytes", promptOf(over), false},
        {"1000 characters in 4096 bytes", promptOf(exact), true},
        // 2000 scalars, but 1000 characters.
        {"1000 combined characters", promptOf(repeat(combined, 1000)), true},
        {"1001 combined characters", promptOf(repeat(combined, 1001)), false},
        {"4096 ASCII bytes", promptOf(std::string(4096, 'a')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec::encodeChoices(c.choices).has_value(), c.encodes);
        // The quick check must give the same answer as really encoding, because trimming relies on
        // it to tell what can be written.
        EXPECT_EQ(codec::choicesFit(c.choices), c.encodes);
    }
}

TEST(ModelRowCodecTest, ChoicesSizeLimitIsInclusive) {
    SharedChoices choices;
    // One empty row is present from the start, so its quotes are already counted and each 'r' adds
    // one byte. A single row text may fill the whole budget, since row texts have no smaller limit
    // here.
    choices.list = SharedChoices::ListPart{1, deviceA, {""}, 0};
    const std::size_t bare = codec::encodeChoices(choices)->size();
    choices.list->rows[0] = std::string(codec::maxChoicesBytes - bare, 'r');
    const auto exact = codec::encodeChoices(choices);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), codec::maxChoicesBytes);
    choices.list->rows[0].push_back('r');
    EXPECT_FALSE(codec::encodeChoices(choices));
}

TEST(ModelRowCodecTest, WritesCompactSortedJSONWithPlainSlashes) {
    // The name needs escapes for its quotes and backslash, while its slash must stay plain. Keys
    // are expected in sorted order and absent fields left out.
    DeviceReport report{1, true, false, "a/b \"q\" \\", DeviceReport::Job{deviceF, -1}, {row("hosted|x/y|z")}};
    report.rows[0].ctx = 4096;
    EXPECT_EQ(text(*codec::encodeReport(report)),
              R"({"auto":true,"away":false,"job":{"r":"F0000000-0000-4000-8000-000000000000","s":-1},)"
              R"("name":"a/b \"q\" \\","rows":[{"ctx":4096,"f":1,"k":"hosted|x/y|z","s":"r"}],"v":1})");
    SharedChoices choices;
    choices.marks["b"] = markOf(2);
    choices.marks["a/"] = markOf(-1, deviceF);
    // A waitMin of 2000 is written as it is; the limit of 1440 is applied when reading.
    choices.list = SharedChoices::ListPart{3, deviceA, {"x"}, 2000};
    EXPECT_EQ(text(*codec::encodeChoices(choices)),
              R"({"list":{"by":"0A000000-0000-4000-8000-000000000000","rev":3,"rows":["x"],"waitMin":2000},)"
              R"("marks":{"a/":{"by":"F0000000-0000-4000-8000-000000000000","gone":false,"rev":-1},)"
              R"("b":{"by":"0A000000-0000-4000-8000-000000000000","gone":false,"rev":2}},"v":1})");
}

// Python reads our bytes and writes them again in its own compact sorted form: the same bytes.
TEST(ModelRowCodecTest, PythonWritesTheSameBytes) {
    DeviceReport report{1, false, true, "Ada’s Mac ☕ / \"x\" \\ é", DeviceReport::Job{deviceA, 9}, {}};
    report.rows.push_back(DeviceReport::Row{"local|ollama|qwen/2.5", "p", -5, 7, "/Users/a b", "ß", 131072, true});
    report.rows.push_back(row("hosted|Ünï|𝔪odel"));
    SharedChoices choices;
    // INT64_MAX cannot be held exactly by a double, so this fails if numbers are written through
    // floating point.
    choices.list = SharedChoices::ListPart{INT64_MAX, deviceF, {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F|apple", "ж"}, 1};
    choices.marks["zeta"] = markOf(1);
    // Keys beyond ASCII test the sort order: Python sorts by code point, which matches the byte
    // order of UTF-8.
    choices.marks["Émile"] = markOf(INT64_MIN);
    choices.marks["日本/語"] = markOf(0, deviceF);
    choices.marks["\xF0\x9F\x98\x80"] = markOf(3);
    choices.marks["a\"b"] = markOf(4);
    choices.prompt = SharedChoices::PromptPart{2, deviceA, "Be brief.\tUse 🇫🇷 and e\xCC\x81."};
    const std::vector<Bytes> written{*codec::encodeReport(report), *codec::encodeChoices(choices)};
    // The process id in the name keeps test runs at the same time out of each other's files.
    const std::string dir = std::filesystem::temp_directory_path() / ("rowcodec-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string paths;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::string path = dir + "/" + std::to_string(i) + ".json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Python opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(written[i].data()), std::streamsize(written[i].size()));
        paths += " " + path;
    }
    // One line of output per file.
    const std::string command =
        "python3 -c \"import json,sys\n"
        "for p in sys.argv[1:]: sys.stdout.buffer.write(json.dumps(json.loads(open(p,'rb').read().decode()), "
        "sort_keys=True, separators=(',', ':'), ensure_ascii=False).encode() + b'\\n')\"" + paths;
    // Needs python3 on the PATH. popen succeeds once the shell starts, so a missing interpreter
    // shows only in the exit status and the output checked below.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, text(written[0]) + "\n" + text(written[1]) + "\n");
    std::filesystem::remove_all(dir);
}

TEST(ModelRowCodecTest, EncodeThenDecodeGivesAnEqualValue) {
    DeviceReport report{1, true, true, "n", DeviceReport::Job{deviceA, INT64_MIN}, {}};
    // Extreme and odd values must survive: an unknown status text, the largest integer, and a 0
    // and a false that must not turn into absent fields.
    report.rows.push_back(DeviceReport::Row{"local|ollama|llama3", "zz", INT64_MAX, -1, "p", "m", 0, false});
    report.rows.push_back(row("hosted|a|b|c"));
    EXPECT_EQ(codec::decodeReport(*codec::encodeReport(report)), report);
    EXPECT_EQ(codec::decodeReport(*codec::encodeReport(DeviceReport{})), DeviceReport{});

    for (const std::int64_t waitMin : {std::int64_t{-5}, std::int64_t{0}, std::int64_t{1440}, std::int64_t{5000}}) {
        SCOPED_TRACE(waitMin);
        SharedChoices choices = withMarks(3);
        choices.list = SharedChoices::ListPart{-2, deviceF, {"a", "b"}, waitMin};
        choices.prompt = SharedChoices::PromptPart{5, deviceA, std::nullopt};
        SharedChoices expected = choices;
        // Reading clamps waitMin to 0 through 1440, so -5 comes back as 0 and 5000 as 1440, while
        // the two values on the limits stay.
        expected.list->waitMin = std::clamp<std::int64_t>(waitMin, 0, 1440);
        EXPECT_EQ(codec::decodeChoices(*codec::encodeChoices(choices)), expected);
    }
}

// Trimming

// The drop order and the first prefix of it that fits, by the rules, through the public writer.
std::optional<SharedChoices> slowFit(const SharedChoices& choices, const std::function<bool(std::string_view)>& canDrop) {
    // Choices that fit are returned before canDrop is asked, as fitChoices must also do.
    if (codec::choicesFit(choices)) return choices;
    std::vector<std::string> order;
    for (const auto& [key, mark] : choices.marks) {
        if (canDrop(key)) order.push_back(key);
    }
    // A stable sort leaves marks with equal stamps in the order in which they were collected from
    // the map.
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        return choices.marks.at(a).stamp().precedes(choices.marks.at(b).stamp());
    });
    SharedChoices copy = choices;
    for (const std::string& key : order) {
        copy.marks.erase(key);
        // Tests after each single removal, so the first success is the shortest prefix of the drop
        // order.
        if (codec::choicesFit(copy)) return copy;
    }
    // Even with every droppable mark gone, the choices did not fit.
    return std::nullopt;
}

TEST(ModelRowCodecTest, FitChoicesDropsTheShortestPrefixOfTheDropOrder) {
    const auto all = [](std::string_view) { return true; };
    const auto none = [](std::string_view) { return false; };
    const auto notKept = [](std::string_view key) { return !key.starts_with("keep"); };

    // 129 small marks: the one with the lowest rev goes.
    const SharedChoices many = withMarks(129);
    const auto fitted = codec::fitChoices(many, all);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->marks.size(), 128u);
    // The 129th mark, with rev 872, is the lowest and goes alone.
    EXPECT_FALSE(fitted->marks.contains("m1128"));
    EXPECT_FALSE(codec::fitChoices(many, none));

    // Equal rev and device: the lower key first; equal rev: the lower device first.
    SharedChoices ties = withMarks(126);
    // The 126 marks from withMarks have revs down to 875, so these at -50 come first in the drop
    // order. With 129 marks one must go: tie-a. tie-0 has the lowest key but the higher device, so
    // it comes after the others.
    ties.marks["tie-b"] = markOf(-50);
    ties.marks["tie-a"] = markOf(-50);
    ties.marks["tie-0"] = markOf(-50, deviceF);
    const auto once = codec::fitChoices(ties, all);
    ASSERT_TRUE(once);
    EXPECT_FALSE(once->marks.contains("tie-a"));
    EXPECT_TRUE(once->marks.contains("tie-b"));
    EXPECT_EQ(once->marks.size(), 128u);
    // Now 130 marks need two removals, which take tie-a and tie-b and leave tie-c and tie-0.
    ties.marks["tie-c"] = markOf(-50);
    const auto twice = codec::fitChoices(ties, all);
    ASSERT_TRUE(twice);
    EXPECT_FALSE(twice->marks.contains("tie-a") || twice->marks.contains("tie-b"));
    EXPECT_TRUE(twice->marks.contains("tie-0"));

    // Over 64 KiB with a few marks: big keys, the refused ones kept whatever their stamp.
    SharedChoices big;
    big.list = SharedChoices::ListPart{1, deviceA, {"x"}, 9999};
    big.prompt = SharedChoices::PromptPart{1, deviceA, "p"};
    // The kept keys have the lowest revs, so trimming by stamp alone would take them first. They
    // hold about 30,000 bytes and the droppable ones about 70,000, so dropping some of the large
    // keys is enough, while dropping only the small ones still leaves too much.
    for (int i = 0; i < 10; ++i) {
        big.marks["keep" + std::to_string(i) + std::string(3000, 'k')] = markOf(i - 100);
        big.marks["drop" + std::to_string(i) + std::string(7000, 'd')] = markOf(10 - i);
    }
    const auto trimmed = codec::fitChoices(big, notKept);
    ASSERT_TRUE(trimmed);
    // The result must match the slow version exactly, not merely fit.
    EXPECT_EQ(trimmed, slowFit(big, notKept));
    EXPECT_EQ(trimmed->list, big.list);
    EXPECT_EQ(trimmed->prompt, big.prompt);
    EXPECT_EQ(std::count_if(trimmed->marks.begin(), trimmed->marks.end(), [](const auto& m) { return m.first.starts_with("keep"); }), 10);
    EXPECT_TRUE(codec::choicesFit(*trimmed));
    // Refusing more than fits cannot be repaired.
    EXPECT_FALSE(codec::fitChoices(big, [](std::string_view key) { return key.starts_with("keep"); }));

    // A droppable key that cannot be written must go, with every mark before it in the order.
    SharedChoices broken = withMarks(3);
    // Its rev of 1001 puts this key last in the drop order, behind the three good marks. Their
    // number is well within the limit, but the choices cannot be written until this key goes, so
    // the result is empty.
    broken.marks["\xFF"] = markOf(1001);
    const auto mended = codec::fitChoices(broken, all);
    ASSERT_TRUE(mended);
    EXPECT_TRUE(mended->marks.empty());
    // Here the bad key may not be dropped, and removing the others does not help.
    EXPECT_FALSE(codec::fitChoices(broken, [](std::string_view key) { return key.starts_with("m"); }));
}

TEST(ModelRowCodecTest, FitChoicesLeavesFittingChoicesAlone) {
    SharedChoices choices = withMarks(128);
    choices.list = SharedChoices::ListPart{1, deviceA, {"a"}, 5000};
    int asked = 0;
    // The comma expression counts the call and then answers true.
    const auto result = codec::fitChoices(choices, [&](std::string_view) { return ++asked, true; });
    EXPECT_EQ(result, choices);
    EXPECT_EQ(asked, 0);

    // One past: each mark is asked once.
    choices.marks["extra"] = markOf(5000);
    EXPECT_TRUE(codec::fitChoices(choices, [&](std::string_view) { return ++asked, true; }));
    // The count was still 0 before this call, so 129 is one question for each of the 128 marks and
    // the extra one.
    EXPECT_EQ(asked, 129);
}

TEST(ModelRowCodecTest, FitChoicesCannotMendTheListOrThePrompt) {
    const auto all = [](std::string_view) { return true; };
    // 200 marks are over their own limit too, so there is trimming to do, but removing marks
    // cannot shorten a list of 97 rows.
    SharedChoices list = withMarks(200);
    list.list = SharedChoices::ListPart{1, deviceA, std::vector<std::string>(97, "r"), 0};
    EXPECT_FALSE(codec::fitChoices(list, all));
    SharedChoices prompt = withMarks(200);
    prompt.prompt = SharedChoices::PromptPart{1, deviceA, std::string(4097, 'p')};
    EXPECT_FALSE(codec::fitChoices(prompt, all));
    // This is 3003 bytes, within the byte limit, so the 1001 characters alone cause the refusal.
    prompt.prompt->text = repeat("e\xCC\x81", 1001);
    EXPECT_FALSE(codec::fitChoices(prompt, all));
}

}  // namespace
}  // namespace voxwell::core
