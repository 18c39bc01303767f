/*
 * Checks the texts that connect a client to the helper program, all built from a helper path, an
 * app version and an optional pairing ticket: a shell command, a JSON snippet, a bundle manifest
 * and a zip archive. The path and ticket pass through different quoting for the shell and for
 * JSON, so most tests compare whole strings. The last two tests go further and hand the result to
 * a real shell, unzip, zipinfo and python3 through run(), which must therefore be installed. A
 * separate table covers the check that reports why a helper path cannot be used.
 */
#include "VoxwellMCP/service/ClientSetup.h"
#include "VoxwellMCP/service/HelperProblem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using voxwell::mcp::ClientSetup;
using voxwell::mcp::detectHelperProblem;
using voxwell::mcp::HelperProblem;
using voxwell::platform::Bytes;
using voxwell::platform::Instant;

namespace {

// None of these characters means anything to a shell, so the expected commands below can show the
// ticket without quotes.
const std::string ticket = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE";  // 43 base64url characters

}  // namespace

TEST(ClientSetupTest, NormalizedVersion) {
    struct Case {
        std::string text;
        std::optional<std::string> expected;
    };
    // Missing parts are filled with zeros, so "1.4" becomes "1.4.0", but digits already there stay
    // as written: "01.2" keeps its leading zero. A part of six digits passes and one of seven does
    // not. Empty parts, a fourth part and digits outside ASCII give no version at all.
    const Case cases[] = {
        {"2", "2.0.0"},
        {"1.4", "1.4.0"},
        {"1.4.12", "1.4.12"},
        {"01.2", "01.2.0"},
        {"123456.1", "123456.1.0"},
        {"1234567", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {"", std::nullopt},
        {"1.2b", std::nullopt},
        {"\xEF\xBC\x91.2", std::nullopt},  // fullwidth digit one
        {"\xD9\xA1.2", std::nullopt},      // Arabic-Indic digit one
        {"1\r\n.2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClientSetup::normalizedVersion(c.text), c.expected);
        // The constructor never fails on a bad version; it falls back to 1.0.0, so the manifest
        // always has a usable one.
        EXPECT_EQ(ClientSetup("/x", c.text, std::nullopt).version, c.expected.value_or("1.0.0"));
    }
}

TEST(ClientSetupTest, ClaudeCodeCommand) {
    const std::string path = "/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp";
    // The old registration is removed first and its output thrown away. The steps are joined by a
    // semicolon, not by &&, so the add still runs when there was nothing to remove.
    EXPECT_EQ(ClientSetup(path, "1.2", std::nullopt).claudeCodeCommand(),
              "claude mcp remove --scope user voxwell >/dev/null 2>&1; claude mcp add --scope user --transport stdio "
              "voxwell -- '/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp' --client claude-code");
    // A ticket adds a pairing step in front and appears only there. The registration that follows
    // is the same as without a ticket, so the ticket does not end up in the registered command.
    EXPECT_EQ(ClientSetup(path, "1.2", ticket).claudeCodeCommand(),
              "'/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp' pair --client claude-code --ticket " + ticket +
                  "; claude mcp remove --scope user voxwell >/dev/null 2>&1; claude mcp add --scope user --transport "
                  "stdio voxwell -- '/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp' --client claude-code");
}

TEST(ClientSetupTest, PathWithApostropheQuoteAndBackslash) {
    // Without the C++ escapes the folder reads My "V\" App.app. The path thus holds the characters
    // that matter to the two kinds of quoting: an apostrophe for the shell, a double quote and a
    // backslash for JSON.
    const std::string path = "/Users/o'brien/Applications/My \"V\\\" App.app/Contents/Helpers/voxwell-mcp";
    const ClientSetup setup(path, "1.0.0", ticket);
    // Inside single quotes the shell takes double quotes and backslashes literally, so only the
    // apostrophe changes. It becomes '\'' which closes the quotes, adds an escaped apostrophe and
    // opens them again.
    EXPECT_EQ(setup.claudeCodeCommand(),
              "'/Users/o'\\''brien/Applications/My \"V\\\" App.app/Contents/Helpers/voxwell-mcp' pair --client "
              "claude-code --ticket " + ticket +
                  "; claude mcp remove --scope user voxwell >/dev/null 2>&1; claude mcp add --scope user --transport "
                  "stdio voxwell -- '/Users/o'\\''brien/Applications/My \"V\\\" App.app/Contents/Helpers/voxwell-mcp' "
                  "--client claude-code");
    // JSON needs the opposite: the apostrophe stays, each double quote gains a backslash and the
    // backslash is doubled, so "V\" becomes \"V\\\" in the snippet.
    EXPECT_EQ(setup.claudeDesktopSnippet(),
              "\"voxwell\": {\n"
              "  \"command\": \"/Users/o'brien/Applications/My \\\"V\\\\\\\" App.app/Contents/Helpers/voxwell-mcp\",\n"
              "  \"args\": [\"--client\", \"claude-desktop\", \"--ticket\", \"" + ticket + "\"]\n"
              "}");
}

TEST(ClientSetupTest, DesktopSnippetWithoutTicket) {
    // The snippet is one member without outer braces, meant to go inside an existing JSON object;
    // it is not a valid document alone.
    EXPECT_EQ(ClientSetup("/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", "1", std::nullopt)
                  .claudeDesktopSnippet(),
              "\"voxwell\": {\n"
              "  \"command\": \"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp\",\n"
              "  \"args\": [\"--client\", \"claude-desktop\"]\n"
              "}");
}

TEST(ClientSetupTest, EmptyTicketStillCounts) {
    // An empty string is not the same as std::nullopt: the ticket's presence decides whether the
    // option is written, not its length.
    const ClientSetup setup("/p", "1", std::string());
    EXPECT_NE(setup.claudeCodeCommand().find(" --ticket ; "), std::string::npos);
    EXPECT_NE(setup.claudeDesktopSnippet().find("[\"--client\", \"claude-desktop\", \"--ticket\", \"\"]"),
              std::string::npos);
}

TEST(ClientSetupTest, DetectHelperProblem) {
    struct Case {
        std::string path;
        bool exists;
        std::string home;
        std::optional<HelperProblem> expected;
    };
    // Several problems can apply at once, and the order of the checks decides which is reported.
    // The last case is both absent and not UTF-8 and gives missing; the Downloads case with a
    // broken byte gives notUTF8, not notInApplications. Accepted places are /Applications and the
    // Applications folder in the home folder, compared with case. A trailing slash on home makes
    // no difference, and an empty home leaves just /Applications.
    const Case cases[] = {
        {"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", false, "/Users/user", HelperProblem::missing},
        {"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", true, "/Users/user", std::nullopt},
        {"/Users/user/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", true, "/Users/user/", std::nullopt},
        {"/Users/user/Downloads/Voxwell.app/Contents/Helpers/voxwell-mcp", true, "/Users/user/",
         HelperProblem::notInApplications},
        {"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", true, "/", std::nullopt},
        {"/Users/Applications/Voxwell.app/x", true, "/", HelperProblem::notInApplications},
        {"/applications/Voxwell.app/Contents/Helpers/voxwell-mcp", true, "/Users/user",
         HelperProblem::notInApplications},
        {"/Applications/x", true, "", std::nullopt},
        {"/Users/user/Applications/x", true, "", HelperProblem::notInApplications},
        {"/Applications/Vox\xFFwell.app/Contents/Helpers/voxwell-mcp", true, "/", HelperProblem::notUTF8},
        {"/Users/us\xC3/Applications/x", true, "/Users/us\xC3", HelperProblem::notUTF8},
        {"/Users/us\xC3/Downloads/x", true, "/Users/us\xC3", HelperProblem::notUTF8},
        {"/Applications/Vox\xFFwell.app/x", false, "/", HelperProblem::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " home " + c.home);
        // Existence is passed in as a flag, so none of these paths has to be on the disk.
        EXPECT_EQ(detectHelperProblem(c.path, c.exists, c.home), c.expected);
    }
}

TEST(ClientSetupTest, ManifestArguments) {
    const auto argsOf = [](const ClientSetup& setup) {
        // The lookups are chained without checks, so the manifest must contain server, mcp_config
        // and args for this helper to work.
        return setup.bundleManifest().member("server")->member("mcp_config")->member("args")->encoded();
    };
    EXPECT_EQ(argsOf(ClientSetup("/p", "1", std::nullopt)), "[\"--client\",\"claude-desktop\"]");
    EXPECT_EQ(argsOf(ClientSetup("/p", "1", ticket)), "[\"--client\",\"claude-desktop\",\"--ticket\",\"" + ticket + "\"]");
}

TEST(ClientSetupTest, ManifestGolden) {
    // Fixes the whole manifest in its compact form. Object members come out sorted by name while
    // arrays keep their order, so list_recordings stays before get_transcript. Any change to a
    // description or tool has to be repeated here.
    EXPECT_EQ(ClientSetup("/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", "1.2", std::nullopt)
                  .bundleManifest()
                  .encoded(),
              "{\"author\":{\"name\":\"Voxwell\"},\"compatibility\":{\"platforms\":[\"darwin\"]},"
              "\"description\":\"Read your Voxwell recordings: transcripts with times and speaker names. Read-only.\","
              "\"display_name\":\"Voxwell\",\"manifest_version\":\"0.3\",\"name\":\"voxwell\","
              "\"server\":{\"entry_point\":\"README.md\",\"mcp_config\":{\"args\":[\"--client\",\"claude-desktop\"],"
              "\"command\":\"/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp\"},\"type\":\"binary\"},"
              "\"tools\":[{\"description\":\"List and search recordings.\",\"name\":\"list_recordings\"},"
              "{\"description\":\"Read a transcript and its summary, with times and speaker names.\","
              "\"name\":\"get_transcript\"}],\"version\":\"1.2.0\"}");
}

namespace {

// Runs a command through the shell and returns what it wrote to standard output. Callers that also
// want error messages add 2>&1 themselves.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // With no pipe the result is empty, which fails the callers' expectations rather than passing
    // unnoticed.
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    // A failure is added to the output, so exact comparisons fail and show it. The number is the
    // wait status from pclose, not the bare exit code: exit code 1 shows as 256 on macOS.
    if (status != 0) out += "\n[exit status " + std::to_string(status) + "]";
    return out;
}

}  // namespace

// A ticket that is not base64url reaches the helper as one literal argument: the shell runs
// nothing of it. /bin/echo stands in for the helper and prints what it was given.
TEST(ClientSetupTest, TicketThatIsNotBase64URLIsQuotedForTheShell) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart. Removing the file first matters, since one left by
    // an earlier run would look like a command that ran.
    const fs::path canary = fs::temp_directory_path() / ("voxwell-canary-" + std::to_string(getpid()));
    fs::remove(canary);
    // Holds two chances to run touch. The semicolon works if the ticket is not quoted at all. The
    // apostrophes work against plain wrapping in single quotes: they would close those quotes and
    // leave the $(...) exposed.
    const std::string hostile = "x; touch " + canary.string() + " '$(touch " + canary.string() + ")'";
    const ClientSetup setup("/bin/echo", "1", hostile);
    // Only the pairing step runs: the registration steps would change a real Claude Code's settings.
    const std::string full = setup.claudeCodeCommand();
    const std::string command = full.substr(0, full.find("; claude mcp remove "));
    // If the separator is not found, find gives npos and substr returns the full command. This
    // must stop the test before run() is reached, or the registration steps would be executed.
    ASSERT_NE(command, full);
    // The command passes through two shells, the one popen starts and the inner sh -c. This outer
    // layer of quotes is used up by the first, so the inner one sees the command exactly as built.
    const std::string quotedCommand = "'" + [&] {
        std::string q;
        for (char c : command) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q;
    }() + "'";
    // The closing true makes the exit status zero, so run() adds no status line.
    const std::string out = run("sh -c " + quotedCommand + " 2>/dev/null; true");
    // The apostrophes and the $( must still be in the output, since a shell that had parsed them
    // would have removed them.
    EXPECT_EQ(out.substr(0, out.find('\n')), "pair --client claude-code --ticket " + hostile);
    // Checked separately because touch prints nothing, so the output alone would not show that it
    // ran.
    EXPECT_FALSE(fs::exists(canary));
    fs::remove(canary);
}

// The archive is read back by tools no one here wrote: unzip, zipinfo and Python's zipfile.
TEST(ClientSetupTest, BundleArchiveReadsBackWithStandardTools) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("voxwell-bundle-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const ClientSetup setup("/Applications/Voxwell.app/Contents/Helpers/voxwell-mcp", "2.1", ticket);
    // The time is passed in and fixed, so the archive does not depend on the clock.
    const Bytes archive = setup.bundleArchive(Instant{1709647629});
    const fs::path zip = dir / "voxwell.mcpb";
    {
        // The stream lives in its own block so that it is flushed and closed before the tools open
        // the file.
        std::ofstream out(zip, std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    const std::string q = "'" + zip.string() + "'";

    const std::string test = run("unzip -t " + q + " 2>&1");
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;

    const std::string info = run("zipinfo " + q + " 2>&1");
    EXPECT_NE(info.find("-rw-r--r--"), std::string::npos) << info;
    // zipinfo prints stor for an entry kept without compression.
    EXPECT_NE(info.find("stor"), std::string::npos) << info;
    EXPECT_NE(info.find("manifest.json"), std::string::npos) << info;
    EXPECT_LT(info.find("manifest.json"), info.find("README.md")) << info;
    EXPECT_NE(info.find("2 files"), std::string::npos) << info;

    // With -p unzip prints just the file's bytes, so the comparison is exact, down to the final
    // newline.
    const std::string readme = run("unzip -p " + q + " README.md");
    EXPECT_EQ(readme, std::string(ClientSetup::readmeText) + "\n");

    // Python reads the manifest as JSON and checks it is indented with sorted keys and plain slashes.
    const std::string py = run(
        "python3 -c \"import zipfile,json,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "n=z.namelist(); m=z.read('manifest.json').decode(); j=json.loads(m); "
        "print(n); print(j['server']['mcp_config']['args']); print(j['version']); "
        "print(all(i.compress_type==0 for i in z.infolist())); print('\\n  ' in m, '\\\\/' in m); "
        "print(list(j.keys())==sorted(j.keys())); print(z.read('README.md')==(sys.argv[2]+'\\n').encode())\" " +
        q + " '" + std::string(ClientSetup::readmeText) + "' 2>&1");
    // One printed line per check: entry order, arguments, version ("2.1" filled to 2.1.0) and no
    // compression. "True False" then means that a line with a two-space indent was found and an
    // escaped slash was not. The last two cover top-level key order, which Python keeps from the
    // file, and the readme. That text travels as a single-quoted shell argument, so an apostrophe
    // in it would break this command.
    EXPECT_EQ(py, "['manifest.json', 'README.md']\n['--client', 'claude-desktop', '--ticket', '" + ticket +
                      "']\n2.1.0\nTrue\nTrue False\nTrue\nTrue\n");
    fs::remove_all(dir);
}
