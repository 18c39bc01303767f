// The real voxwell-mcp against the real service in the stand-in app, over real sockets: pairing
// (interactive and by ticket), signed tool calls, refused replays and forgeries, a removed client,
// the sharing switch, an app that dies mid-request, an app the helper launches from its bundle, and
// the launch settings' test switches, which only the app's own command line turns on.
#include "BuildConfig.h"
#include "VoxwellMCP/helper/BridgeMessages.h"
#include "VoxwellMCP/helper/HelperIdentityStore.h"
#include "VoxwellMCP/helper/MessageAuth.h"
#include "VoxwellJSON/JSONValue.h"
#include "e2e/RawHTTP.h"
#include "platform/Plist.h"
#include "support/HelperProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <thread>

namespace voxwell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mcp::JSONValue;

const fs::path appExe = VOXWELL_APP_EXE;
const fs::path helperExe = VOXWELL_MCP_EXE;
const fs::path samples = fs::path(VOXWELL_SOURCE_DIR) / "samples" / "library";
// The transcript of this recording does not fit one page, which the paging test needs in order to
// get a cursor.
constexpr const char* longRecording = "0B9E7F5A-1C2D-4E3F-9A8B-7C6D5E4F3A2B";
// The display name that goes with `--client claude-code`: the app's console prints it, and the
// helper's stored identity is loaded by it.
constexpr const char* clientName = "Claude Code";

std::string readAll(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

/// The stand-in app with its console on a pipe.
class App {
public:
    // Returns once the app has said which port it listens on, so a test can connect straight away.
    // If that line does not come within readUntil's ten seconds, the port stays 0, which is what
    // tests compare against.
    App(const HelperSandbox& sandbox, std::vector<std::string> arguments, HelperProcess::Environment environment = {})
        : process_(appExe, std::move(arguments), sandbox, environment) {
        const auto line = readUntil("^listening on 127\\.0\\.0\\.1:([0-9]+)$");
        if (line) port_ = static_cast<std::uint16_t>(std::stoi(line->str(1)));
    }
    std::uint16_t port() const { return port_; }
    void say(const std::string& command) { process_.write(command + "\n"); }
    /// The first console line from now on that matches, with its groups.
    std::optional<std::smatch> readUntil(const std::string& pattern, std::chrono::milliseconds timeout = 10s) {
        // Lines that do not match are read and dropped from the search, so a later call cannot
        // find them. Tests must therefore expect console lines in the order in which the app
        // prints them. The whole line has to match, not a part of it.
        const std::regex expression(pattern);
        // One deadline covers the whole search: each read gets just the time that is left, so a
        // stream of other lines cannot stretch the timeout.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = process_.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()));
            if (!line) break;
            lines_.push_back(*line);
            std::smatch match;
            if (std::regex_match(lines_.back(), match, expression)) return match;
        }
        return std::nullopt;
    }
    HelperExit quit() {
        say("quit");
        return process_.wait(10s);
    }
    // SIGKILL cannot be caught, so the app gets no chance to finish a reply or tidy up. The
    // leading :: is needed because plain kill would name this member, which takes no arguments.
    void kill() { ::kill(process_.pid(), SIGKILL); }
    HelperProcess& process() { return process_; }

private:
    HelperProcess process_;
    std::vector<std::string> lines_;  // kept, so that smatch results stay valid
    std::uint16_t port_ = 0;
};

/// One MCP session of the helper.
class Session {
public:
    // The helper learns its port from the environment, once, at its start; an app that is
    // restarted during a session must come back on the same port. The helper path can be replaced
    // so that a copy inside a bundle can be run.
    Session(const HelperSandbox& sandbox, std::uint16_t port, const fs::path& helper = helperExe,
            HelperProcess::Environment environment = {})
        : process_(helper, {"--client", "claude-code"}, sandbox, with(environment, port)) {}

    /// Sends a tools/call and gives its reply.
    std::optional<JSONValue> call(const std::string& tool, const JSONValue& arguments = JSONValue::object({}),
                                  std::chrono::milliseconds timeout = 20s) {
        // A fresh id for each call lets the loop below tell this call's reply from a late one to
        // an earlier call that timed out.
        const std::int64_t id = ++lastID_;
        process_.write(JSONValue::object({{"jsonrpc", "2.0"},
                                          {"id", id},
                                          {"method", "tools/call"},
                                          {"params", JSONValue::object({{"name", tool}, {"arguments", arguments}})}})
                           .encoded() +
                       "\n");
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = process_.readLine(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
            if (!line) return std::nullopt;
            JSONValue reply = JSONValue::parse(*line);
            // Messages without an id, or with another one, are skipped and the wait goes on until
            // the deadline.
            if (reply.member("id") && reply.member("id")->intValue() == id) return reply;
        }
        return std::nullopt;
    }
    HelperExit end() { return process_.wait(10s); }

private:
    // Takes the environment by value, so the caller's map is left alone. The port given here
    // replaces a VOXWELL_MCP_PORT already in it.
    static HelperProcess::Environment with(HelperProcess::Environment environment, std::uint16_t port) {
        environment["VOXWELL_MCP_PORT"] = std::to_string(port);
        return environment;
    }
    HelperProcess process_;
    std::int64_t lastID_ = 0;
};

/// The text of a tool result, and whether it is marked as an error.
struct ToolText {
    std::string text;
    bool isError = false;
};
// Folds the ways a call can go wrong into one shape: no reply and a reply without a result both
// become errors with a text in parentheses, so that a failed comparison shows what came instead.
// Since isError is true for these as well, a test that expects a refusal should check the text
// too.
ToolText toolText(const std::optional<JSONValue>& reply) {
    if (!reply) return {"(no reply)", true};
    const JSONValue* result = reply->member("result");
    if (!result) return {"(not a result) " + reply->encoded(), true};
    const JSONValue* content = result->member("content");
    // Only the first content item is looked at; an absent or empty list gives an empty text. A
    // result without isError counts as a success.
    const JSONValue* first = content && content->arrayValue() && !content->arrayValue()->empty()
                                 ? &content->arrayValue()->front()
                                 : nullptr;
    const JSONValue* isError = result->member("isError");
    return {first && first->member("text") ? std::string(*first->member("text")->stringValue()) : std::string(),
            isError && isError->boolValue().value_or(false)};
}

class EndToEnd : public ::testing::Test {
protected:
    fs::path appState() const { return sandbox.root() / "app-state"; }
    // With port 0 the system picks a free port and the app reports it on its console, so tests
    // need not agree on a number. A test that restarts the app passes a fixed port instead.
    std::vector<std::string> appArguments(std::uint16_t port = 0) const {
        return {"--library", samples.string(), "--state", appState().string(), "--port", std::to_string(port)};
    }

    /// A setup ticket from the app's console, redeemed by `voxwell-mcp pair`.
    void pairWithTicket(App& app) {
        // Leaves the app with one allowed client and the sandbox with the helper's matching
        // identity, which later sessions in the same sandbox use. The ASSERTs end just this
        // function when they fail; the calling test runs on.
        app.say("ticket");
        const auto ticket = app.readUntil("^([A-Za-z0-9_-]{43})$");
        ASSERT_TRUE(ticket);
        // The pairing run is a process of its own that ends when the ticket has been redeemed. Its
        // exit status, its text and the app's console line are checked, so both sides must agree
        // that it worked.
        HelperProcess pair(helperExe, {"pair", "--client", "claude-code", "--ticket", ticket->str(1)}, sandbox,
                           {{"VOXWELL_MCP_PORT", std::to_string(app.port())}});
        const HelperExit exit = pair.wait(20s);
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(exit.out, mcp::BridgeMessages::setupText(mcp::SetupOutcome::allowed, clientName) + "\n");
        ASSERT_TRUE(app.readUntil("^a Claude app was allowed with a setup ticket$"));
    }

    /// The helper's pairing as it stored it.
    mcp::ClientCredentials credentials() const {
        // Call this after pairing. It uses EXPECT because ASSERT needs a function that returns
        // void; on failure the caller gets empty credentials and the test is already marked as
        // failed.
        const auto identity = mcp::HelperIdentityStore(sandbox.state()).load(clientName);
        EXPECT_TRUE(identity);
        const auto credentials = identity ? mcp::HelperIdentityStore::credentials(*identity) : std::nullopt;
        EXPECT_TRUE(credentials);
        return credentials.value_or(mcp::ClientCredentials{});
    }

    // Shared by the app and the helpers of one test. GoogleTest builds a new fixture for each
    // test, so no pairing or setting carries over, and the sandbox outlives the App and Session
    // objects declared in the test's body.
    HelperSandbox sandbox;
};

TEST_F(EndToEnd, InteractivePairingIsApprovedInTheApp) {
    App app(sandbox, appArguments());
    ASSERT_NE(app.port(), 0);
    Session session(sandbox, app.port());

    // The unpaired call comes back at once with an error instead of waiting for the user. The code
    // in its text must equal the one on the app's console, as that is how the user matches the
    // two.
    const ToolText asked = toolText(session.call("list_recordings"));
    const auto request = app.readUntil("^pairing request from Claude Code, code ([0-9]{3} [0-9]{3}) .*$");
    ASSERT_TRUE(request);
    const std::string code = request->str(1);
    EXPECT_TRUE(asked.isError);
    EXPECT_EQ(asked.text, mcp::BridgeMessages::permissionNeeded(code));

    app.say("allow " + code);
    ASSERT_TRUE(app.readUntil("^allowed Claude Code$"));
    // The same session, still holding the same process, gets through after the approval, so the
    // user need not restart the helper.
    const ToolText listed = toolText(session.call("list_recordings"));
    EXPECT_FALSE(listed.isError) << listed.text;
    EXPECT_TRUE(listed.text.starts_with("3 recordings")) << listed.text;

    // The app keeps what the user decided, privately.
    struct stat folder {}, file {};
    ASSERT_EQ(::stat(appState().c_str(), &folder), 0);
    ASSERT_EQ(::stat((appState() / "allowed-clients.json").c_str(), &file), 0);
    // The mask drops the file type bits that st_mode also holds, leaving 0700 for the folder and
    // 0600 for the file: access for the owner alone.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(session.end().status, 0);
    EXPECT_EQ(app.quit().status, 0);
}

TEST_F(EndToEnd, TicketPairingAndSignedPages) {
    App app(sandbox, appArguments());
    pairWithTicket(app);
    Session session(sandbox, app.port());

    const ToolText first = toolText(session.call("get_transcript", JSONValue::object({{"recording_id", longRecording}})));
    ASSERT_FALSE(first.isError) << first.text;
    EXPECT_NE(first.text.find("Q3 planning offsite"), std::string::npos);
    // The match points into first.text, so that string has to stay alive and unchanged while the
    // cursor is used.
    std::smatch cursor;
    ASSERT_TRUE(std::regex_search(first.text, cursor, std::regex("next_cursor: (\\S+)")))
        << first.text.substr(first.text.size() - 400);
    // The cursor is passed back as it was received. A different text with a turn range in it shows
    // that the call moved on instead of serving the first page again.
    const ToolText second = toolText(session.call(
        "get_transcript", JSONValue::object({{"recording_id", longRecording}, {"cursor", cursor.str(1)}})));
    ASSERT_FALSE(second.isError) << second.text;
    EXPECT_NE(second.text, first.text);
    EXPECT_NE(second.text.find("Turns "), std::string::npos);

    const ToolText search = toolText(session.call("list_recordings", JSONValue::object({{"query", "onboarding"}})));
    EXPECT_TRUE(search.text.starts_with("1 recording")) << search.text;
    EXPECT_EQ(session.end().status, 0);
    EXPECT_EQ(app.quit().status, 0);
}

TEST_F(EndToEnd, ReplayedForgedAndStaleRequestsAreRefused) {
    App app(sandbox, appArguments());
    pairWithTicket(app);
    const mcp::ClientCredentials paired = credentials();
    const std::string ping = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";
    // Builds a complete signed request from a body, a time and a nonce, so that each check below
    // can spoil one of them and keep the rest valid.
    const auto signedBytes = [&](const std::string& body, platform::Instant at, const std::string& nonce) {
        return postBytes(app.port(), "/mcp", body,
                         {{"Authorization", mcp::MessageAuth::sign(body, paired, app.port(), at, nonce)}});
    };

    // Kept in a variable because the reply's MAC is checked with it: the verification takes the
    // status, the body, this nonce and the key, which ties the reply to this one request.
    const std::string nonce = mcp::MessageAuth::makeNonce();
    const std::string once = signedBytes(ping, platform::Instant::now(), nonce);
    const auto answered = exchange(app.port(), once);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_TRUE(mcp::MessageAuth::verifyResponse(answered->headers.at("x-voxwell-mac"), 200, answered->body, nonce,
                                                 paired.key));
    // The very same bytes a second time: signature and time are still good, so the refusal can
    // come from the used nonce alone.
    const auto replayed = exchange(app.port(), once);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->status, 401);

    // The body is changed after signing. Both strings are six characters long, so the content
    // length still fits and the request is refused for its signature, not for its framing.
    std::string forged = signedBytes(ping, platform::Instant::now(), mcp::MessageAuth::makeNonce());
    forged.replace(forged.find(R"("id":7)"), 6, R"("id":8)");
    EXPECT_EQ(exchange(app.port(), forged)->status, 401);
    // Correctly signed with a fresh nonce but dated 120 seconds back, so that its age is the one
    // thing wrong with it.
    const auto stale =
        exchange(app.port(), signedBytes(ping, platform::Instant::now().advanced(-120), mcp::MessageAuth::makeNonce()));
    EXPECT_EQ(stale->status, 401);
    EXPECT_EQ(stale->headers.count("x-voxwell-pairing"), 0u);  // the client is known

    // The client's identity stays the same and one bit of the key is flipped, so the app finds the
    // client but the signature does not match.
    mcp::ClientCredentials stranger = paired;
    stranger.key[0] ^= 1;
    const std::string body = ping;
    const auto wrongKey = exchange(
        app.port(), postBytes(app.port(), "/mcp", body,
                              {{"Authorization", mcp::MessageAuth::sign(body, stranger, app.port(), platform::Instant::now(),
                                                                        mcp::MessageAuth::makeNonce())}}));
    EXPECT_EQ(wrongKey->status, 401);
    EXPECT_EQ(app.quit().status, 0);
}

TEST_F(EndToEnd, AClientRemovedInTheAppIsAskedAgain) {
    App app(sandbox, appArguments());
    pairWithTicket(app);
    Session session(sandbox, app.port());
    ASSERT_FALSE(toolText(session.call("list_recordings")).isError);

    app.say("clients");
    // The first group is the client's id, which the remove command takes; the display name would
    // not do as a pattern for it, as it is printed after the id.
    const auto listed = app.readUntil("^([A-Za-z0-9_-]{22})  Claude Code  allowed .*$");
    ASSERT_TRUE(listed);
    app.say("remove " + listed->str(1));
    ASSERT_TRUE(app.readUntil("^removed .*$"));

    // The helper still holds its stored credentials, which the app no longer accepts. The call
    // therefore leads to a new pairing request, and the text is the one for asking again, not the
    // one for a first request.
    const ToolText again = toolText(session.call("list_recordings"));
    const auto request = app.readUntil("^pairing request from Claude Code, code ([0-9]{3} [0-9]{3}) .*$");
    ASSERT_TRUE(request);
    EXPECT_TRUE(again.isError);
    EXPECT_EQ(again.text, mcp::BridgeMessages::askingAgain(request->str(1)));
    EXPECT_EQ(session.end().status, 0);
    EXPECT_EQ(app.quit().status, 0);
}

TEST_F(EndToEnd, StartedWithOutputAndErrorClosedNeitherProgramLendsTheirNumbers) {
    // Were 1 or 2 free, the next file or socket opened would take it and receive the replies, the
    // notes or the console's lines (a ticket among them).
    struct Case {
        fs::path executable;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {{helperExe, {"--client", "claude-code"}}, {appExe, appArguments()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable.filename().string());
        // The shell closes its descriptors 1 and 2 and then replaces itself with the program: $0
        // is the executable and $@ its arguments. Because of exec the process id stays the same,
        // so program.pid() can be used to look at the program's own descriptors.
        std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" >&- 2>&-", c.executable.string()};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        HelperProcess program("/bin/sh", words, sandbox);
        // Reads where a descriptor of the running program leads. A descriptor that is closed gives
        // an error and an empty path, which compares unequal to /dev/null.
        const auto target = [&](int fd) {
            std::error_code error;
            return fs::read_symlink("/proc/" + std::to_string(program.pid()) + "/fd/" + std::to_string(fd), error);
        };
        // The shell needs a moment to start and hand over, and the program another to fill the two
        // numbers, so the state is polled every 20 ms for at most five seconds.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while ((target(1) != "/dev/null" || target(2) != "/dev/null") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(target(1), fs::path("/dev/null"));
        EXPECT_EQ(target(2), fs::path("/dev/null"));
        EXPECT_EQ(program.wait(10s).status, 0);
    }
}

TEST_F(EndToEnd, ChangesTheAppCannotSaveAreSaidToLastUntilItQuits) {
    App app(sandbox, appArguments());
    pairWithTicket(app);
    app.say("clients");
    const auto listed = app.readUntil("^([A-Za-z0-9_-]{22})  Claude Code  allowed .*$");
    ASSERT_TRUE(listed);
    // The saved list stays as it was, naming the client; a folder in its place makes the save fail.
    fs::rename(appState() / "allowed-clients.json", appState() / "kept.json");
    // The folder is given a child so that it is not empty and cannot simply be replaced by a file
    // of that name.
    fs::create_directories(appState() / "allowed-clients.json" / "x");
    // The removal still takes effect in the running app. The console reports the failed save first
    // and the limited effect second, and the two reads have to keep that order.
    app.say("remove " + listed->str(1));
    EXPECT_TRUE(app.readUntil("^could not save the allowed clients: .*$"));
    EXPECT_TRUE(app.readUntil("^removed " + listed->str(1) + " until Voxwell quits: .*$"));
    // The settings file may not exist yet; remove then just returns false, and the folder can take
    // its place in either case.
    fs::remove(appState() / "settings.json");
    fs::create_directories(appState() / "settings.json" / "x");
    app.say("sharing off");
    EXPECT_TRUE(app.readUntil("^could not save the setting: .*$"));
    EXPECT_TRUE(app.readUntil("^sharing off until Voxwell quits: the setting could not be saved$"));
    EXPECT_EQ(app.quit().status, 0);
}

TEST_F(EndToEnd, APairingTheAppCannotSaveIsNotAllowed) {
    App app(sandbox, appArguments());
    // A folder in the place of the list: every save of it fails, as on a full disk.
    fs::create_directory(appState() / "allowed-clients.json");
    // Both ways of allowing a client, by ticket and on the console, must end in these two lines,
    // in this order.
    const auto refused = [&app] {
        EXPECT_TRUE(app.readUntil("^could not save the allowed clients: .*$"));
        EXPECT_TRUE(app.readUntil("^Claude Code is not allowed, as it could not be saved$"));
    };

    app.say("ticket");
    const auto ticket = app.readUntil("^([A-Za-z0-9_-]{43})$");
    ASSERT_TRUE(ticket);
    HelperProcess pair(helperExe, {"pair", "--client", "claude-code", "--ticket", ticket->str(1)}, sandbox,
                       {{"VOXWELL_MCP_PORT", std::to_string(app.port())}});
    // The helper is told of the failure as well, so it does not report a pairing that the app has
    // not kept.
    EXPECT_EQ(pair.wait(20s).out, mcp::BridgeMessages::setupText(mcp::SetupOutcome::failed, clientName) + "\n");
    refused();
    // The list in memory must be empty too: a client that could not be saved is not let in for the
    // rest of the run either.
    app.say("clients");
    EXPECT_TRUE(app.readUntil("^no allowed clients$"));

    // Allowed on the console: removed again, and the helper is asked again as for a new pairing.
    Session session(sandbox, app.port());
    EXPECT_TRUE(toolText(session.call("list_recordings")).isError);
    auto request = app.readUntil("^pairing request from Claude Code, code ([0-9]{3} [0-9]{3}) .*$");
    ASSERT_TRUE(request);
    app.say("allow " + request->str(1));
    refused();
    const ToolText again = toolText(session.call("list_recordings"));
    // The refused approval used up the first request, so the helper's next call brings a new one;
    // its code replaces the old one in the variable.
    request = app.readUntil("^pairing request from Claude Code, code ([0-9]{3} [0-9]{3}) .*$");
    ASSERT_TRUE(request);
    EXPECT_EQ(again.text, mcp::BridgeMessages::askingAgain(request->str(1)));

    // Once the list can be saved, the same request is allowed and kept.
    fs::remove(appState() / "allowed-clients.json");
    app.say("allow " + request->str(1));
    ASSERT_TRUE(app.readUntil("^allowed Claude Code$"));
    EXPECT_FALSE(toolText(session.call("list_recordings")).isError);
    // Read from the disk, not from the console: after the failed attempts exactly one entry has
    // been written.
    EXPECT_EQ(JSONValue::parse(readAll(appState() / "allowed-clients.json")).arrayValue()->size(), 1u);
    EXPECT_EQ(session.end().status, 0);
    EXPECT_EQ(app.quit().status, 0);
}

TEST_F(EndToEnd, TheConsoleOffersTheHelperOnlyWhereClaudeDesktopCanNameIt) {
    // Runs the app from a folder that also holds a copy of the helper and returns what it printed.
    // The commands are written up front and end with quit, so there is no need to read along as
    // App does.
    const auto console = [&](const fs::path& folder) {
        fs::create_directories(folder);
        fs::copy_file(appExe, folder / "voxwell-app", fs::copy_options::overwrite_existing);
        fs::copy_file(helperExe, folder / "voxwell-mcp", fs::copy_options::overwrite_existing);
        HelperProcess app(folder / "voxwell-app", appArguments(), sandbox);
        app.write("setup\nbundle ~/Voxwell.mcpb\nquit\n");
        return app.wait(10s).out;
    };
    const fs::path bundle = sandbox.home() / "Voxwell.mcpb";

    const std::string plain = console(sandbox.root() / "plain");
    EXPECT_NE(plain.find("\"command\": \"" + (sandbox.root() / "plain" / "voxwell-mcp").string() + "\""),
              std::string::npos) << plain;
    EXPECT_NE(plain.find("\nwrote " + bundle.string() + "\n"), std::string::npos) << plain;  // "~/" is home
    EXPECT_TRUE(fs::exists(bundle));
    // Without this the bundle from the first run would still be there, and the last check could
    // not tell whether the second run had written one.
    fs::remove(bundle);

    // Bytes that are not UTF-8 would become U+FFFD in Claude Desktop's JSON, a path to nothing; the
    // Claude Code command quotes the bytes as they are.
    const fs::path odd = sandbox.root() / "Vox\xFFwell";
    const std::string refused = console(odd);
    EXPECT_NE(refused.find("'" + (odd / "voxwell-mcp").string() + "' --client claude-code"), std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("mcpServers"), std::string::npos) << refused;
    std::size_t said = 0;
    // The search goes on one past each hit; starting again at the hit itself would find it
    // forever. Two are expected for the two commands given, setup and bundle.
    for (std::size_t at = 0; (at = refused.find("Claude Desktop can't use the helper at this location", at)) !=
                             std::string::npos;
         ++at) {
        ++said;
    }
    EXPECT_EQ(said, 2u) << refused;
    EXPECT_FALSE(fs::exists(bundle));
}

TEST_F(EndToEnd, ASecondAppOnTheSameStateFolderIsRefused) {
    // The constructor waits for the listening line, so the first app already holds the state
    // folder when the second one starts.
    App first(sandbox, appArguments());
    HelperProcess second(appExe, appArguments(), sandbox);
    const HelperExit exit = second.wait(10s);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, "voxwell-app: " + appState().string() +
                            ": another voxwell-app uses this state folder; quit it first, or give this one another "
                            "folder (--state)\n");
    EXPECT_EQ(first.quit().status, 0);
    // The folder is free again once the first has quit.
    App again(sandbox, appArguments());
    EXPECT_EQ(again.quit().status, 0);
}

TEST_F(EndToEnd, APortInUseIsNamedInWords) {
    App holder(sandbox, appArguments());
    // A state folder of its own keeps the refusal about the folder out of the way, so that the
    // port is what stops this app.
    HelperProcess app(appExe, {"--library", samples.string(), "--state", (sandbox.root() / "second").string(), "--port",
                               std::to_string(holder.port())},
                      sandbox);
    const HelperExit exit = app.wait(10s);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, "voxwell-app: cannot listen on 127.0.0.1: port " + std::to_string(holder.port()) + " is in use\n");
    EXPECT_EQ(holder.quit().status, 0);
}

TEST_F(EndToEnd, StateFilesThatCannotBeReadEndTheStart) {
    // Each case puts something unreadable in the place of a state file: a folder, a FIFO or a file
    // that is too large. The app must end with one line of explanation and not start with defaults
    // in their place.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"settings.json", [](const fs::path& path) { fs::create_directory(path); }},
        {"settings.json", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"settings.json",
         [](const fs::path& path) {
             // Creates an empty file and then stretches it to 4 * 1024 * 1024 + 1 = 4194305 bytes
             // without writing them.
             std::ofstream(path).close();
             fs::resize_file(path, 4 * 1024 * 1024 + 1);  // one byte over the cap
         }},
        {"allowed-clients.json", [](const fs::path& path) { fs::create_directory(path); }},
    };
    for (const Case& c : cases) {
        const fs::path state = sandbox.root() / "unreadable";
        // Starts from an empty folder, as the name is shared by the cases and what the previous
        // one made would be in the way.
        fs::remove_all(state);
        fs::create_directory(state);
        fs::permissions(state, fs::perms::owner_all);
        c.make(state / c.name);
        // The cases share file names, so the trace says "folder" where that is what was made.
        // Asking for the status does not open the path, which matters for the FIFO.
        SCOPED_TRACE(fs::status(state / c.name).type() == fs::file_type::directory ? "folder" : c.name);
        HelperProcess app(appExe, {"--library", samples.string(), "--state", state.string(), "--port", "0"}, sandbox);
        // A FIFO with no writer would block a plain open for reading, so an app that tried it
        // would run into this limit instead of ending with status 1.
        const HelperExit exit = app.wait(10s);
        EXPECT_EQ(exit.status, 1);
        EXPECT_TRUE(exit.err.starts_with("voxwell-app: " + (state / c.name).string() + ": ")) << exit.err;
        // One newline means the whole message is a single line. The empty output below shows that
        // the app ended before it said it was listening.
        EXPECT_EQ(std::count(exit.err.begin(), exit.err.end(), '\n'), 1) << exit.err;
        EXPECT_EQ(exit.out, "");
    }
}

TEST_F(EndToEnd, DatesAreShownInTheAppsTimeZoneAsTheCLibraryReadsTZ) {
    // The samples' three recordings, each date made with: TZ='<value>' date -d <created_at> +%Y-%m-%dT%H:%M:%S%:z
    const struct {
        // In a POSIX TZ value the sign counts westwards: GMT+5 is five hours behind UTC. The first
        // recording, made at 08:45 UTC, is thus shown as 03:45-05:00, and under JST-9 as
        // 17:45+09:00. The third, at 16:30 UTC, falls on the next day there, at 01:30 on the 20th.
        const char* tz;
        std::vector<std::string> dates;
    } cases[] = {
        {"GMT+5", {"2026-03-02T03:45:00-05:00", "2026-02-26T08:00:00-05:00", "2026-02-19T11:30:00-05:00"}},
        {"CET-1CEST,M3.5.0,M10.5.0/3",
         {"2026-03-02T09:45:00+01:00", "2026-02-26T14:00:00+01:00", "2026-02-19T17:30:00+01:00"}},
        {"JST-9", {"2026-03-02T17:45:00+09:00", "2026-02-26T22:00:00+09:00", "2026-02-20T01:30:00+09:00"}},
        {"<+0530>-5:30", {"2026-03-02T14:15:00+05:30", "2026-02-26T18:30:00+05:30", "2026-02-19T22:00:00+05:30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        // A sandbox for each zone keeps state and pairings apart. The fixture's pairing method
        // works on the fixture's own sandbox, so the steps are repeated here. TZ is given to the
        // app and not to the helper.
        HelperSandbox own;
        App app(own, {"--library", samples.string(), "--state", (own.root() / "app-state").string(), "--port", "0"},
                {{"TZ", c.tz}});
        app.say("ticket");
        const auto ticket = app.readUntil("^([A-Za-z0-9_-]{43})$");
        ASSERT_TRUE(ticket);
        HelperProcess pair(helperExe, {"pair", "--client", "claude-code", "--ticket", ticket->str(1)}, own,
                           {{"VOXWELL_MCP_PORT", std::to_string(app.port())}});
        ASSERT_EQ(pair.wait(20s).status, 0);
        Session session(own, app.port());
        const ToolText listed = toolText(session.call("list_recordings"));
        ASSERT_FALSE(listed.isError) << listed.text;
        for (const std::string& date : c.dates) EXPECT_NE(listed.text.find(date), std::string::npos) << listed.text;
        EXPECT_EQ(session.end().status, 0);
        EXPECT_EQ(app.quit().status, 0);
    }
}

TEST_F(EndToEnd, SharingSwitchedOffGivesTheNotSharingText) {
    App app(sandbox, appArguments());
    pairWithTicket(app);
    app.say("sharing off");
    ASSERT_TRUE(app.readUntil("^sharing off$"));
    // One session spans both settings: the switch is seen by the next call, without a new pairing
    // or a new helper.
    Session session(sandbox, app.port());
    const ToolText off = toolText(session.call("list_recordings"));
    EXPECT_TRUE(off.isError);
    EXPECT_EQ(off.text, mcp::BridgeMessages::notSharing);

    app.say("sharing on");
    ASSERT_TRUE(app.readUntil("^sharing on$"));
    EXPECT_FALSE(toolText(session.call("list_recordings")).isError);
    EXPECT_EQ(session.end().status, 0);
    EXPECT_EQ(app.quit().status, 0);
}

// The launch settings' MCP switches under a test mode asked for on the app's command line: the
// app listens on the test port, sharing starts on although it was stored off, and the helper is
// let in without anyone allowing it, which the app warns about.
TEST_F(EndToEnd, TestModeSwitchesLetTheHelperInUnasked) {
    {
        // This first run exists to store the setting. It must have quit before the next app
        // starts, as the state folder admits one app at a time.
        App stored(sandbox, appArguments());
        stored.say("sharing off");
        ASSERT_TRUE(stored.readUntil("^sharing off$"));
        EXPECT_EQ(stored.quit().status, 0);
    }
    const std::uint16_t testPort = freePort();
    // No --port is given, so the number must come from the variable. The odd spelling " ON" shows
    // that blanks around a value and its case do not matter.
    App app(sandbox, {"--library", samples.string(), "--state", appState().string(), "-uiTesting"},
            {{"VOXWELL_MCP", "on"}, {"VOXWELL_MCP_AUTO_ALLOW", " ON"}, {"VOXWELL_MCP_TEST_PORT", std::to_string(testPort)}});
    ASSERT_EQ(app.port(), testPort);
    Session session(sandbox, testPort);
    // Nothing was paired or allowed in this sandbox, and sharing was stored as off; three
    // recordings in the reply show that both hurdles are gone in this mode.
    const ToolText listed = toolText(session.call("list_recordings"));
    EXPECT_FALSE(listed.isError) << listed.text;
    EXPECT_TRUE(listed.text.starts_with("3 recordings")) << listed.text;
    EXPECT_EQ(session.end().status, 0);
    const HelperExit exit = app.quit();
    EXPECT_EQ(exit.status, 0);
    EXPECT_NE(exit.err.find("voxwell-app: warning: test mode allows every Claude app"), std::string::npos) << exit.err;
}

// The same switches with the engine variable but no test argument: inherited variables open no
// test mode, so nothing listens on the test port, pairing waits for the user, and sharing stays
// as stored.
TEST_F(EndToEnd, TheEnvironmentAloneOpensNoTestMode) {
    {
        App stored(sandbox, appArguments());
        stored.say("sharing off");
        ASSERT_TRUE(stored.readUntil("^sharing off$"));
        EXPECT_EQ(stored.quit().status, 0);
    }
    const std::uint16_t port = freePort();
    const std::uint16_t testPort = freePort();
    // Two separate requests for a free port could give the same number, and then the check that
    // nothing listens on the test port would reach the app itself.
    ASSERT_NE(port, testPort);
    App app(sandbox, {"--library", samples.string(), "--state", appState().string()},
            {{"VOXWELL_ENGINE", "fake"},
             {"VOXWELL_MCP", "on"},
             {"VOXWELL_MCP_AUTO_ALLOW", "on"},
             {"VOXWELL_MCP_TEST_PORT", std::to_string(testPort)},
             {"VOXWELL_MCP_PORT", std::to_string(port)}});
    ASSERT_EQ(app.port(), port);
    // The request is unsigned on purpose: an answer of whatever status, even a refusal, would show
    // that something listens there.
    EXPECT_FALSE(exchange(testPort, "GET /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 1s));

    Session session(sandbox, port);
    // The helper is not paired yet, but it gets the text about sharing and not a pairing code: the
    // switch is checked first, so no request bothers the user while sharing is off.
    const ToolText off = toolText(session.call("list_recordings"));
    EXPECT_TRUE(off.isError);
    EXPECT_EQ(off.text, mcp::BridgeMessages::notSharing);

    app.say("sharing on");
    ASSERT_TRUE(app.readUntil("^sharing on$"));
    const ToolText asked = toolText(session.call("list_recordings"));
    const auto request = app.readUntil("^pairing request from Claude Code, code ([0-9]{3} [0-9]{3}) .*$");
    ASSERT_TRUE(request);
    EXPECT_EQ(asked.text, mcp::BridgeMessages::permissionNeeded(request->str(1)));
    app.say("allow " + request->str(1));
    ASSERT_TRUE(app.readUntil("^allowed Claude Code$"));
    EXPECT_TRUE(toolText(session.call("list_recordings")).text.starts_with("3 recordings"));
    EXPECT_EQ(session.end().status, 0);
    const HelperExit exit = app.quit();
    EXPECT_EQ(exit.status, 0);
    // The counterpart of the test-mode run: with no test argument there must be no warning, or the
    // automatic approval would have been taken up.
    EXPECT_EQ(exit.err.find("warning"), std::string::npos) << exit.err;
}

// The data folder from the environment keeps its bytes: a name that is not UTF-8 is the folder
// the app keeps its state in, not a look-alike with U+FFFD in its name.
TEST_F(EndToEnd, TheDataFolderNamedInAnyBytesIsTheOneUsed) {
    const fs::path data = sandbox.root() / "data\xff";
    // Neither --state nor a test switch is given, so the state folder has to be derived from
    // XDG_DATA_HOME; the check below finds it at voxwell-app/state inside it.
    App app(sandbox, {"--library", samples.string(), "--port", "0"}, {{"XDG_DATA_HOME", data.string()}});
    ASSERT_NE(app.port(), 0);
    EXPECT_EQ(app.quit().status, 0);
    EXPECT_TRUE(fs::is_directory(data / "voxwell-app" / "state"));
    EXPECT_FALSE(fs::exists(sandbox.root() / "data\uFFFD"));
}

TEST_F(EndToEnd, AnAppKilledMidRequestIsUsedAgainOnceRestarted) {
    // Fixed in advance because the session outlives the first app, and its helper goes on calling
    // the port it was started with.
    const std::uint16_t port = freePort();
    // Held by pointer so that the app can be replaced by a second one in the middle of the test.
    auto app = std::make_unique<App>(sandbox, appArguments(port));
    ASSERT_EQ(app->port(), port);
    pairWithTicket(*app);
    Session session(sandbox, port);
    ASSERT_FALSE(toolText(session.call("list_recordings")).isError);

    // Kill the app while a long page is on its way; the helper must answer, whatever it got.
    std::thread killer([&] {
        // The delay is short and not exact, so the kill may land before, during or after the
        // reply. The checks below hold in each case: they ask for an answer with a result, not for
        // a certain text.
        std::this_thread::sleep_for(2ms);
        app->kill();
    });
    const auto interrupted = session.call("get_transcript", JSONValue::object({{"recording_id", longRecording}}));
    // The thread uses the app through a reference, so it has to end before the pointer is given a
    // new app.
    killer.join();
    ASSERT_TRUE(interrupted);
    EXPECT_TRUE(interrupted->member("result")) << interrupted->encoded();
    (void)app->process().wait(5s, false);

    // The new app is constructed before the old object is destroyed. The old process must
    // therefore be gone by now, which the wait above sees to, or its port and state folder would
    // still be taken.
    app = std::make_unique<App>(sandbox, appArguments(port));
    ASSERT_EQ(app->port(), port);
    // The helper was not restarted and is not paired again: it reconnects by itself, and the app
    // has read its allowed clients back from disk.
    const ToolText after = toolText(session.call("get_transcript", JSONValue::object({{"recording_id", longRecording}})));
    EXPECT_FALSE(after.isError) << after.text;
    EXPECT_NE(after.text.find("Q3 planning offsite"), std::string::npos);
    EXPECT_EQ(session.end().status, 0);
    EXPECT_EQ(app->quit().status, 0);
}

/// The processes whose executable is this file.
std::vector<pid_t> processesOf(const fs::path& executable) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc have names made of digits alone; other entries are passed over,
        // which also keeps stoi from failing.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        // The link cannot be read for some processes, such as those of other users or ones that
        // have just ended; these are skipped. The kernel gives the resolved path, so the path
        // asked for must not contain symbolic links.
        const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
        if (!linkError && exe == executable) found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

TEST_F(EndToEnd, TheHelperLaunchesTheAppFromItsBundle) {
    // A copy of the bundle with an identifier of its own, so that no other test's app counts as
    // this one running; the app it launches finds its library and state through XDG_DATA_HOME.
    const fs::path bundle = sandbox.root() / "Voxwell.app";
    fs::create_directories(bundle / "Contents" / "MacOS");
    fs::create_directories(bundle / "Contents" / "Helpers");
    // The programs are copied, not linked: a symbolic link would show up in /proc under its
    // target's path, and the launched app could not be told from the others.
    fs::copy_file(appExe, bundle / "Contents" / "MacOS" / "voxwell-app");
    fs::copy_file(helperExe, bundle / "Contents" / "Helpers" / "voxwell-mcp");
    const std::string identifier = "test.voxwell." + std::to_string(::getpid()) + "." + std::to_string(std::rand());
    std::ofstream(bundle / "Contents" / "Info.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
        << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>"
        << "<key>CFBundleExecutable</key><string>voxwell-app</string>"
        << "<key>CFBundleShortVersionString</key><string>9.8.7</string></dict></plist>";
    const fs::path data = sandbox.root() / "data";
    fs::create_directories(data / "voxwell-app");
    // With no --library argument the app looks for its library in the data folder, so the samples
    // are linked in there.
    fs::create_directory_symlink(samples, data / "voxwell-app" / "library");
    const std::uint16_t port = freePort();
    const HelperProcess::Environment environment = {{"XDG_DATA_HOME", data.string()},
                                                    {"VOXWELL_MCP_PORT", std::to_string(port)}};

    {  // Pair once with the app running, then quit it.
        // This run uses the app outside the bundle but the same data folder, so the pairing it
        // stores is the one that the launched copy reads later.
        App app(sandbox, {}, environment);
        ASSERT_EQ(app.port(), port);
        pairWithTicket(app);
        EXPECT_EQ(app.quit().status, 0);
    }
    const fs::path launched = bundle / "Contents" / "MacOS" / "voxwell-app";
    // Nothing may run from the bundle yet, so that a process found there afterwards must have been
    // started by the helper.
    ASSERT_TRUE(processesOf(launched).empty());

    // No app is running at this point. The helper is started from inside the bundle, and its first
    // call has to launch the app, wait for it and then give the full answer.
    Session session(sandbox, port, bundle / "Contents" / "Helpers" / "voxwell-mcp", environment);
    const ToolText listed = toolText(session.call("list_recordings"));
    EXPECT_FALSE(listed.isError) << listed.text;
    EXPECT_TRUE(listed.text.starts_with("3 recordings")) << listed.text;
    const HelperExit exit = session.end();
    EXPECT_NE(exit.err.find("voxwell-mcp: launching Voxwell"), std::string::npos) << exit.err;

    // The helper has ended by now and the app must still be running: it is not tied to the life of
    // the program that launched it. The size is asserted first because the entry is used for the
    // signal.
    const auto running = processesOf(launched);
    ASSERT_EQ(running.size(), 1u);
    ::kill(running[0], SIGTERM);
    // The app is not a child of the test, so it cannot be waited for directly; the process list is
    // polled instead, 100 times 50 ms, or about five seconds at most.
    for (int i = 0; i < 100 && !processesOf(launched).empty(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(processesOf(launched).empty());
}

#ifdef VOXWELL_APP_BUNDLE
// Looks at the bundle that the build made, not at one put together by a test, and is compiled in
// only when the build names its path.
TEST(AppBundle, IsLaidOutForTheHelper) {
    const fs::path bundle = VOXWELL_APP_BUNDLE;
    const auto info = platform::readPlistStrings(bundle / "Contents" / "Info.plist");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at("CFBundleIdentifier"), build::appBundleIdentifier);
    // The name comes from the property list, so a renamed program that the list does not follow is
    // noticed here.
    EXPECT_TRUE(fs::exists(bundle / "Contents" / "MacOS" / info->at("CFBundleExecutable")));
    // The helper finds the bundle around it and reads its version from there.
    HelperSandbox sandbox;
    // The helper's output must equal the version in the bundle's property list, so a helper that
    // found no bundle, or another one, would fail.
    HelperProcess version(bundle / "Contents" / "Helpers" / "voxwell-mcp", {"--version"}, sandbox);
    EXPECT_EQ(version.wait(10s).out, info->at("CFBundleShortVersionString") + "\n");
}
#endif

}  // namespace
}  // namespace voxwell::test
