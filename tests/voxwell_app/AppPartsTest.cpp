// The stand-in app's command line, its private state folder and its console commands.
#include "voxwell_app/AppConsole.h"
#include "voxwell_app/AppOptions.h"
#include "voxwell_app/StateFolder.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "support/HelperProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace voxwell::app {
namespace {

namespace fs = std::filesystem;

TEST(AppOptions, CommandLineAndDefaults) {
    const platform::ProcessInfo::Variables env = {{"HOME", "/home/u"}};
    const AppOptions defaults = AppOptions::parse({}, env);
    EXPECT_EQ(defaults.mode, AppOptions::Mode::run);
    EXPECT_EQ(defaults.library, "/home/u/.local/share/voxwell-app/library");
    EXPECT_EQ(defaults.state, "/home/u/.local/share/voxwell-app/state");
    EXPECT_EQ(defaults.ports, (std::vector<std::uint16_t>{41873, 44729, 47461}));

    // A port on the command line replaces the whole default list with one entry, and 0 is accepted
    // there.
    const AppOptions given = AppOptions::parse({"--library", "/l", "--state", "/s", "--port", "0"}, env);
    EXPECT_EQ(given.library, "/l");
    EXPECT_EQ(given.state, "/s");
    EXPECT_EQ(given.ports, std::vector<std::uint16_t>{0});

    EXPECT_EQ(AppOptions::parse({}, {{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}, {"VOXWELL_MCP_PORT", "5000"}}).ports,
              std::vector<std::uint16_t>{5000});
    // XDG_DATA_HOME stands in for HOME's .local/share, and HOME may then be absent.
    EXPECT_EQ(AppOptions::parse({}, {{"XDG_DATA_HOME", "/x"}}).state, "/x/voxwell-app/state");
    // Unlike --port 0, a 0 from the environment is passed over and the three default ports remain.
    EXPECT_EQ(AppOptions::parse({}, {{"VOXWELL_MCP_PORT", "0"}}).ports.size(), 3u);

    // In turn: a missing value, one more than the largest port 65535, a sign, an empty path, an
    // unknown word and a value that is no number.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--port"}, {"--port", "65536"}, {"--port", "+1"}, {"--library", ""}, {"serve"}, {"--port", "x"}}) {
        EXPECT_EQ(AppOptions::parse(bad, env).mode, AppOptions::Mode::invalid);
    }
    EXPECT_EQ(AppOptions::parse({"--port", "1", "--help"}, env).mode, AppOptions::Mode::help);
}

// The launch settings' MCP switches count only when the app's own command line asks for a test
// mode; the engine variable alone, which any child inherits, is not enough.
TEST(AppOptions, TestModeComesFromTheCommandLineOnly) {
    // The two port numbers differ so that the result shows which source won: 4100 only in test
    // mode, 5000 otherwise.
    const platform::ProcessInfo::Variables switches = {{"VOXWELL_MCP", "on"},
                                                       {"VOXWELL_MCP_AUTO_ALLOW", "on"},
                                                       {"VOXWELL_MCP_TEST_PORT", "4100"},
                                                       {"VOXWELL_MCP_PORT", "5000"}};
    platform::ProcessInfo::Variables engine = switches;
    engine["VOXWELL_ENGINE"] = "fake";
    struct Case {
        std::vector<std::string> arguments;
        platform::ProcessInfo::Variables environment;
        bool testMode;
        std::vector<std::uint16_t> ports;
    };
    // The third row shows that an explicit --port beats the test port. The fourth has the engine
    // variable but no flag, so it must behave like an ordinary run.
    const Case cases[] = {
        {{"-uiTesting"}, switches, true, {4100}},
        {{"-useFakeEngine", "--state", "/s"}, switches, true, {4100}},
        {{"-uiTesting", "--port", "0"}, switches, true, {0}},
        {{}, engine, false, {5000}},
        {{"--state", "/s"}, switches, false, {5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // LaunchConfig is given the program path in front, as in argv, while AppOptions takes the
        // arguments without it.
        std::vector<std::string> launchArguments{"/app"};
        launchArguments.insert(launchArguments.end(), c.arguments.begin(), c.arguments.end());
        const AppOptions options =
            AppOptions::parse(c.arguments, c.environment, core::LaunchConfig::parse(launchArguments, c.environment));
        EXPECT_EQ(options.mode, AppOptions::Mode::run);
        EXPECT_EQ(options.testMode, c.testMode);
        // Both follow test mode here because every row's environment turns both switches on.
        EXPECT_EQ(options.sharingOn, c.testMode);
        EXPECT_EQ(options.autoAllow, c.testMode);
        EXPECT_EQ(options.ports, c.ports);
    }
}

// Each test gets its own fixture, and with it an empty problem list and a new sandbox. The
// callback captures this, so it must not be used after the test has ended.
class State : public ::testing::Test {
protected:
    fs::path folder() const { return sandbox.root() / "state"; }
    test::HelperSandbox sandbox;
    std::vector<std::string> problems;
    StateFolder::Problem problem = [this](const std::string& line) { problems.push_back(line); };
};

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Keeps only the permission bits: a regular file with mode 0100600 reads as 0600.
    return status.st_mode & 0777;
}

TEST_F(State, KeepsItsKeyAndListPrivately) {
    fs::create_directories(folder());
    // Permissions are set explicitly because the umask shapes what create_directories makes. Both
    // 0777 and 0750 must be refused: read access for the group alone is already too much.
    fs::permissions(folder(), fs::perms::all);
    EXPECT_THROW(StateFolder(folder(), problem), StateFolderError);
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);  // 0750
    EXPECT_THROW(StateFolder(folder(), problem), StateFolderError);
    fs::permissions(folder(), fs::perms::owner_all);
    StateFolder state(folder(), problem);
    EXPECT_EQ(modeOf(folder()), 0700u);
    const std::string key = state.privateKey();
    EXPECT_TRUE(mcp::PairingCrypto::privateKey(key));
    // A second object on the same folder must return the same key, which shows it was stored and
    // not made anew.
    EXPECT_EQ(StateFolder(folder(), problem).privateKey(), key);
    EXPECT_EQ(modeOf(folder() / "app-key"), 0600u);

    const mcp::AllowedClient client{"AAECAwQFBgcICQoLDA0ODw", "Claude Code",
                                    "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmo",
                                    "ItedJNYN_0HpzAwWDvwt_RRnl2jgpvkcA_DE_PZ8G8g", platform::Instant{1.5e9}};
    state.saveAllowedClients({client});
    EXPECT_EQ(modeOf(folder() / "allowed-clients.json"), 0600u);
    EXPECT_EQ(state.allowedClients(), std::vector<mcp::AllowedClient>{client});
    // Sharing counts as on before anything was saved; the off setting must then be visible to a
    // newly opened folder.
    EXPECT_TRUE(state.sharing());
    state.saveSharing(false);
    EXPECT_FALSE(StateFolder(folder(), problem).sharing());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 3);  // no temporary left
}

TEST_F(State, DamagedFilesAreReportedNotReplaced) {
    fs::create_directories(folder());
    // The folder itself is private, so opening it succeeds and only the contents of the files are
    // at fault.
    fs::permissions(folder(), fs::perms::owner_all);
    std::ofstream(folder() / "app-key") << "not a key\n";
    std::ofstream(folder() / "allowed-clients.json") << R"([{"id":"x"}, 5])";
    StateFolder state(folder(), problem);
    // An unreadable key throws, whereas an unreadable client list is treated as empty. The key
    // file is read back below to show that the failed load did not overwrite it.
    EXPECT_THROW(state.privateKey(), StateFolderError);
    EXPECT_TRUE(state.allowedClients().empty());
    EXPECT_EQ(problems.size(), 2u);
    std::ifstream kept(folder() / "app-key");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not a key");
}

TEST_F(State, ConsoleCommands) {
    StateFolder state(folder(), problem);
    auto registry = mcp::PairingRegistry::create(state.privateKey(), {});
    AppService service(registry, nullptr, "1.0.0", true, std::make_shared<mcp::StderrEndpointLog>("test"), {});
    std::ostringstream out;
    // A fixed clock keeps the console's results independent of when the test runs.
    AppConsole console(service, state, AppLocation::ofExecutable("/opt/Voxwell.app/Contents/MacOS/voxwell-app"), out,
                       [] { return platform::Instant{1.8e9}; });
    // Clears the stream first, so the returned text belongs to this command alone, and expects
    // true, meaning the console carries on.
    const auto run = [&](std::string_view line) {
        out.str("");
        EXPECT_TRUE(console.execute(line));
        return out.str();
    };
    const std::string ticket = run("ticket");
    // The output starts with the 43-character ticket. The pairing command printed with it must
    // repeat the same ticket and name the helper in Contents/Helpers of the bundle that holds the
    // executable.
    EXPECT_TRUE(mcp::PairingCrypto::isValidLongToken(ticket.substr(0, 43)));
    EXPECT_NE(ticket.find("'/opt/Voxwell.app/Contents/Helpers/voxwell-mcp' pair --client claude-code --ticket " +
                          ticket.substr(0, 43)),
              std::string::npos);
    EXPECT_EQ(run("pending"), "no pending requests\n");
    EXPECT_EQ(run("allow 123 456"), "no pending request with code 123 456\n");
    EXPECT_EQ(run("clients"), "no allowed clients\n");
    EXPECT_EQ(run("remove AAECAwQFBgcICQoLDA0ODw"), "no allowed client AAECAwQFBgcICQoLDA0ODw\n");
    // Extra blanks around and between the words are ignored. Switching off must reach both the
    // running service and the stored setting.
    EXPECT_EQ(run("  sharing   off "), "sharing off\n");
    EXPECT_FALSE(service.state().serving());
    EXPECT_FALSE(StateFolder(folder(), problem).sharing());
    EXPECT_EQ(run(""), "");
    EXPECT_TRUE(run("frobnicate").starts_with("commands: "));
    EXPECT_NE(run("setup").find("\"args\": [\"--client\", \"claude-desktop\"]"), std::string::npos);
    EXPECT_EQ(run("bundle " + (sandbox.root() / "v.mcpb").string()), "wrote " + (sandbox.root() / "v.mcpb").string() + "\n");
    // Only a rough check that the bundle has real content; its format is not examined here.
    EXPECT_TRUE(fs::file_size(sandbox.root() / "v.mcpb") > 100);
    // Called directly because quit returns false to end the console, which the run helper would
    // count as a failure.
    EXPECT_FALSE(console.execute("quit"));
}

}  // namespace
}  // namespace voxwell::app
