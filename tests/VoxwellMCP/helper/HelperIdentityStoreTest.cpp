/*
 * Exercises the identity store on real folders and files: what it writes and with which modes,
 * which files it refuses and replaces, and how pairings and spent tickets are kept. Most tests go
 * through a fixture and read the files directly, to see what the store's return values do not
 * show. The usual path is loadOrCreate, savePaired, markVerified and remove, each taking the
 * identity that an earlier call returned; stale identities show when a write is skipped. The last
 * tests fork processes that work on one folder at once, then check what they left behind.
 */
#include "VoxwellMCP/helper/HelperIdentityStore.h"

#include "VoxwellMCP/helper/PairingCrypto.h"
#include "VoxwellMCP/protocol/ClientName.h"
#include "VoxwellJSON/JSONValue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace voxwell::mcp {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the temporary directory, removed with everything in it.
class TemporaryFolder {
public:
    // mkdtemp fills in the X characters in place. A failure throws, so no test goes on with an
    // empty path.
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "voxwell-identity-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category());
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // Errors are swallowed because a destructor must not throw. The owner's rights come back
        // first, since a folder without them could not be emptied.
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A missing file reads as empty text, so a comparison with "" cannot tell the two apart.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream closes at the end of its statement, so the content is written before the mode
// is set. The explicit chmod makes the mode independent of the umask and also applies it to a file
// that already existed.
void writeFile(const fs::path& path, const std::string& content, mode_t mode = 0600) {
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

// lstat reports a link itself and not its target. The mask drops the file type, so 0100600 becomes
// 0600; a failed call gives 0, which no test expects.
mode_t modeOf(const fs::path& path) {
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// The order is unspecified and dot files are included. Compare the vector directly only when one
// entry is expected; otherwise sort it or use a set.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

bool hasTemporaryFile(const fs::path& folder) {
    for (const std::string& name : entriesOf(folder)) {
        if (name.ends_with(".tmp")) return true;
    }
    return false;
}

/// An app side of a pairing: its key pair and a nonce.
struct AppSide {
    // Declared first because the public key and the nonce are both computed from it during
    // initialization.
    std::string privateKey = PairingCrypto::newPrivateKey();
    std::string publicKey = *PairingCrypto::derivedPublicKey(privateKey);
    // Cut to 22 characters, the length of validNonce.
    std::string nonce = PairingCrypto::digest(privateKey).substr(0, 22);
};

/// The key text with a spare bit of its last character set: the same bytes, but not canonical.
std::string withSpareBit(std::string key) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // The 43 characters carry 258 bits, two more than the 32 bytes of a key need, so a canonical
    // key ends in a character whose index is a multiple of 4. Setting the lowest bit turns E (4)
    // into F (5): a lenient decoder gets the same bytes from a different text.
    key.back() = alphabet[alphabet.find(key.back()) | 1];
    return key;
}

constexpr const char* code = "Claude Code";
constexpr const char* desktop = "Claude Desktop";
constexpr const char* validNonce = "EBESExQVFhcYGRobHB0eHw";

class HelperIdentityStoreTest : public ::testing::Test {
protected:
    // Must stay above the store, whose initializer uses this path.
    TemporaryFolder temporary;
    // A folder that does not exist yet, as on first start.
    HelperIdentityStore store{temporary.path() / "state"};

    // Written by hand so that a test can spoil one detail at a time. `extra` lands just before the
    // closing brace and must begin with its own comma; values are inserted without escaping.
    std::string fileJSON(const HelperIdentity& identity, const std::string& extra = "") const {
        return R"({"version": 2, "client_id": ")" + identity.clientID + R"(", "client_name": ")" + identity.name +
               R"(", "private_key": ")" + identity.privateKey + "\"" + extra + "}";
    }
};

TEST_F(HelperIdentityStoreTest, CreatesOneFilePerClientWithRestrictiveModes) {
    const HelperIdentity identity = store.loadOrCreate(code);
    EXPECT_TRUE(PairingCrypto::isValidShortToken(identity.clientID));
    EXPECT_EQ(identity.name, code);
    // The file holds only the private key, so the public key must always be the one derived from
    // it.
    EXPECT_EQ(PairingCrypto::derivedPublicKey(identity.privateKey), identity.publicKey);
    EXPECT_FALSE(identity.isPaired());
    EXPECT_FALSE(identity.verified);

    const fs::path file = store.fileURL(code);
    EXPECT_EQ(file, store.directory() / (ClientName::fileSlug(code) + ".json"));
    EXPECT_EQ(modeOf(store.directory()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    // The identity file is the only entry, so creation left no temporary file behind.
    EXPECT_EQ(entriesOf(store.directory()), std::vector<std::string>{file.filename().string()});

    // Pretty-printed with sorted keys; "verified" only appears once it is true.
    EXPECT_EQ(readAll(file), "{\n  \"client_id\" : \"" + identity.clientID +
                                 "\",\n  \"client_name\" : \"Claude Code\",\n  \"private_key\" : \"" +
                                 identity.privateKey + "\",\n  \"version\" : 2\n}\n");
    EXPECT_EQ(store.load(code), identity);
    EXPECT_EQ(store.loadOrCreate(code), identity);
    // Another client name gets its own file and its own id.
    EXPECT_NE(store.loadOrCreate(desktop).clientID, identity.clientID);
}

// Each case puts one file in the client's place in a fresh folder. A file that loads must keep its
// identity; a refused one must give nothing from load and a new identity from loadOrCreate.
// Neither may touch the other client's file or the ticket marker.
TEST_F(HelperIdentityStoreTest, RefusedFilesAreReplacedAndNothingElseIsLost) {
    const HelperIdentity sample = HelperIdentityStore::create(code);
    const AppSide app;
    const std::string pairing = R"(, "app_key": ")" + app.publicKey + R"(", "app_nonce": ")" + app.nonce +
                                R"(", "client_nonce": ")" + validNonce + "\"";
    std::string padded = fileJSON(sample);
    // The padding goes in after the opening brace, where JSON allows spaces: a text of 300 bytes
    // gets 3796 of them. One more space in front makes 4097 bytes of equally valid JSON, so only
    // the size can cause that refusal.
    const std::string exact = padded.insert(1, 4096 - padded.size(), ' ');
    // The version cases use substr(13) to drop the 13 characters of {"version": 2 and put another
    // start in front of the rest. The replace calls swap or delete characters at the place where
    // the value is found.
    struct Case {
        const char* what;
        std::string content;
        bool loads;
        mode_t mode = 0600;
    } cases[] = {
        {"plain", fileJSON(sample), true},
        {"paired and verified", fileJSON(sample, pairing + R"(, "verified": true)"), true},
        {"nulls for the optional keys", fileJSON(sample, R"(, "app_key": null, "verified": null)"), true},
        {"verified false", fileJSON(sample, R"(, "verified": false)"), true},
        {"unknown keys, and a stored public key that is never read",
         fileJSON(sample, R"(, "public_key": "x", "extra": [1])"), true},
        {"mode 0644, which is not examined", fileJSON(sample), true, 0644},
        {"exactly 4096 bytes", exact, true},
        {"4097 bytes", " " + exact, false},
        {"version 1", "{\"version\": 1" + fileJSON(sample).substr(13), false},
        {"version as text", "{\"version\": \"2\"" + fileJSON(sample).substr(13), false},
        {"broken JSON", fileJSON(sample).substr(0, 40), false},
        {"not an object", "[2]", false},
        {"empty", "", false},
        {"another client name with the same file", fileJSON(sample).replace(fileJSON(sample).find(code), 11, "Claude Cod"),
         false},
        {"pairing without the client nonce",
         fileJSON(sample, R"(, "app_key": ")" + app.publicKey + R"(", "app_nonce": ")" + app.nonce + "\""), false},
        {"verified without a pairing", fileJSON(sample, R"(, "verified": true)"), false},
        {"verified of the wrong type", fileJSON(sample, pairing + R"(, "verified": 1)"), false},
        {"app key with a spare bit set",
         fileJSON(sample, pairing).replace(fileJSON(sample, pairing).find(app.publicKey), 43, withSpareBit(app.publicKey)),
         false},
        {"private key of 42 characters",
         fileJSON(sample).replace(fileJSON(sample).find(sample.privateKey), 1, ""), false},
        {"client id that is not a short token",
         fileJSON(sample).replace(fileJSON(sample).find(sample.clientID), 1, "=="), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const HelperIdentityStore local(folder.path());
        const HelperIdentity neighbour = local.loadOrCreate(desktop);
        const std::string neighbourBytes = readAll(local.fileURL(desktop));
        local.markTicketSpent("ticket");
        writeFile(local.fileURL(code), c.content, c.mode);

        // load is asked first, because loadOrCreate replaces a refused file and would hide the
        // answer.
        const std::optional<HelperIdentity> loaded = local.load(code);
        EXPECT_EQ(loaded.has_value(), c.loads);
        const HelperIdentity result = local.loadOrCreate(code);
        if (c.loads) {
            EXPECT_EQ(result.clientID, sample.clientID);
            EXPECT_EQ(result.publicKey, sample.publicKey);
        } else {
            // The refused file's id must not be carried over, and the new identity must be on
            // disk, not just returned.
            EXPECT_NE(result.clientID, sample.clientID);
            EXPECT_EQ(local.load(code), result);
            EXPECT_EQ(modeOf(local.fileURL(code)), 0600u);
        }
        // Compared byte for byte, so even a rewrite with the same meaning but another layout would
        // fail.
        EXPECT_EQ(readAll(local.fileURL(desktop)), neighbourBytes);
        EXPECT_EQ(local.load(desktop), neighbour);
        EXPECT_TRUE(local.isTicketSpent("ticket"));
        EXPECT_FALSE(hasTemporaryFile(folder.path()));
    }
}

// Follows one identity through its whole life: paired, verified, paired again with another app,
// and removed. After each step the returned value is compared with what the file then holds.
TEST_F(HelperIdentityStoreTest, PairingVerificationAndRemoval) {
    const HelperIdentity identity = store.loadOrCreate(code);
    const AppSide app;
    const HelperIdentity paired = store.savePaired(identity, app.publicKey, app.nonce, validNonce);
    EXPECT_TRUE(paired.isPaired());
    EXPECT_FALSE(paired.verified);
    EXPECT_EQ(store.load(code), paired);
    EXPECT_EQ(modeOf(store.fileURL(code)), 0600u);

    // Both ends of the pairing derive the same credentials and code.
    const auto credentials = HelperIdentityStore::credentials(paired);
    // ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(credentials);
    const std::string pairingID = PairingCrypto::pairingID(identity.clientID, identity.publicKey, app.publicKey,
                                                           app.nonce, validNonce);
    EXPECT_EQ(HelperIdentityStore::pairingID(paired), pairingID);
    EXPECT_EQ(credentials->pairing, pairingID);
    EXPECT_EQ(credentials->publicKey, identity.publicKey);
    // Computed from the app's private key and the client's public key, while the store has the
    // client's private key and the app's public key. The two match only if both sides pass the
    // same ids and keys in the same order.
    EXPECT_EQ(credentials->key, PairingCrypto::sessionKey(app.privateKey, identity.publicKey, identity.clientID,
                                                          identity.publicKey, app.publicKey, pairingID));
    EXPECT_EQ(HelperIdentityStore::confirmationCode(paired), PairingCrypto::confirmationCode(pairingID));
    // Without a pairing there is nothing to derive, so all three give an empty result and do not
    // throw.
    EXPECT_FALSE(HelperIdentityStore::credentials(identity));
    EXPECT_FALSE(HelperIdentityStore::pairingID(identity));
    EXPECT_FALSE(HelperIdentityStore::confirmationCode(identity));

    const HelperIdentity verified = store.markVerified(paired);
    EXPECT_TRUE(verified.verified);
    EXPECT_EQ(store.load(code), verified);
    EXPECT_NE(readAll(store.fileURL(code)).find("\"verified\" : true"), std::string::npos);

    // A new pairing clears the flag, and the file no longer holds "verified".
    const AppSide otherApp;
    // Starts from the verified identity on purpose, to show that the flag is not copied into the
    // new pairing.
    const HelperIdentity repaired = store.savePaired(verified, otherApp.publicKey, otherApp.nonce, validNonce);
    EXPECT_FALSE(repaired.verified);
    EXPECT_EQ(readAll(store.fileURL(code)).find("verified"), std::string::npos);

    // The file now holds another pairing: verifying the old one writes nothing but still answers.
    EXPECT_TRUE(store.markVerified(paired).verified);
    EXPECT_EQ(store.load(code), repaired);

    EXPECT_FALSE(hasTemporaryFile(store.directory()));
    // Takes the identity now on file; one with another client id would leave the file alone, as
    // the next test shows.
    store.remove(repaired);
    EXPECT_FALSE(fs::exists(store.fileURL(code)));
    EXPECT_FALSE(hasTemporaryFile(store.directory()));
}

// A write goes through only while the file still belongs to the same client. The first half
// removes the file, the second puts a new identity in its place; in both, calls with the stale
// identity return their result but leave the disk as it was.
TEST_F(HelperIdentityStoreTest, WritesOnlyOverTheSameClient) {
    const HelperIdentity stale = store.loadOrCreate(code);
    const AppSide app;
    ASSERT_TRUE(fs::remove(store.fileURL(code)));
    const HelperIdentity paired = store.savePaired(stale, app.publicKey, app.nonce, validNonce);
    EXPECT_TRUE(paired.isPaired());
    // Saving must not bring back a file that was removed in the meantime.
    EXPECT_FALSE(fs::exists(store.fileURL(code)));

    const HelperIdentity current = store.loadOrCreate(code);
    const std::string bytes = readAll(store.fileURL(code));
    // The same inputs give the same identity, whether or not anything was written.
    EXPECT_EQ(store.savePaired(stale, app.publicKey, app.nonce, validNonce), paired);
    EXPECT_TRUE(store.markVerified(paired).verified);
    store.remove(stale);
    EXPECT_EQ(readAll(store.fileURL(code)), bytes);
    EXPECT_EQ(store.load(code), current);
}

TEST_F(HelperIdentityStoreTest, MalformedValuesThrowInvalidArgumentAndWriteNothing) {
    const HelperIdentity identity = store.loadOrCreate(code);
    const std::string bytes = readAll(store.fileURL(code));
    const AppSide app;
    const std::string nonCanonical = withSpareBit(app.publicKey);
    // ADD_FAILURE is reached only if the call returns. Other exception types are not caught here
    // and fail the test through the framework.
    auto expectEINVAL = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::invalid_argument);
        }
    };
    // This key differs from a good one only in a spare bit, so a check of its length or decoded
    // bytes alone would let it pass.
    expectEINVAL([&] { store.savePaired(identity, nonCanonical, app.nonce, validNonce); });
    expectEINVAL([&] { store.savePaired(identity, app.publicKey, "short", validNonce); });
    // An identity that was never paired has nothing to verify.
    expectEINVAL([&] { store.markVerified(identity); });
    EXPECT_EQ(readAll(store.fileURL(code)), bytes);
    EXPECT_FALSE(hasTemporaryFile(store.directory()));
    // The static helpers report the same kind of bad input with an empty result where the store's
    // methods throw. The nonce here has 23 characters, one too many.
    EXPECT_FALSE(HelperIdentityStore::withPairing(identity, app.publicKey, app.nonce, validNonce + std::string("A")));
    EXPECT_FALSE(HelperIdentityStore::verifiedCopy(identity));
}

// A folder with the file's name cannot be read as an identity or replaced by a file, so creation
// has to throw. The folder must then be the only entry, which shows that no temporary file is
// left.
TEST_F(HelperIdentityStoreTest, AFolderInTheFilesPlaceMakesCreationFailCleanly) {
    fs::create_directories(store.fileURL(code));
    EXPECT_THROW(store.loadOrCreate(code), std::system_error);
    EXPECT_EQ(entriesOf(store.directory()), std::vector<std::string>{store.fileURL(code).filename().string()});
}

// The mode is loosened twice, to show that both a direct ensureDirectory and the one behind
// loadOrCreate tighten it to 0700.
TEST_F(HelperIdentityStoreTest, EveryWriteRestoresTheFolderMode) {
    fs::create_directories(store.directory());
    ::chmod(store.directory().c_str(), 0755);
    store.ensureDirectory();
    EXPECT_EQ(modeOf(store.directory()), 0700u);
    ::chmod(store.directory().c_str(), 0755);
    store.loadOrCreate(code);
    EXPECT_EQ(modeOf(store.directory()), 0700u);
}

TEST_F(HelperIdentityStoreTest, SpentTicketMarkers) {
    const std::string ticket = "QEFCQ0RFRkdISUpLTE1OT1BRUlNUVVZXWFlaW1xdXl8";
    // python3: hashlib.sha256(ticket.encode()).digest()[:8].hex()
    EXPECT_EQ(store.ticketMarkerURL(ticket), store.directory() / ".ticket-f45dc82a7523d149");
    EXPECT_FALSE(store.isTicketSpent(ticket));
    store.markTicketSpent(ticket);
    // Marking twice is allowed and leaves a single marker, as the listing below shows.
    store.markTicketSpent(ticket);
    EXPECT_TRUE(store.isTicketSpent(ticket));
    EXPECT_EQ(entriesOf(store.directory()), std::vector<std::string>{".ticket-f45dc82a7523d149"});
    EXPECT_EQ(modeOf(store.ticketMarkerURL(ticket)), 0600u);

    // Markers older than a day go at the next call; younger ones, and other files, stay.
    const platform::Instant now = platform::Instant::now();
    // Makes an empty file and sets its access and modification times back. Dropping the fraction
    // makes a file up to a second older than asked, well within the 10 seconds of margin used
    // below.
    auto age = [&](const fs::path& path, double seconds) {
        writeFile(path, "");
        const double when = now.secondsSince1970 - seconds;
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // A day is 86,400 seconds: at 86,410 this marker must go, while the next one at 86,390 stays.
    // old.json is ten days old but stays, because it is not a marker.
    age(store.directory() / ".ticket-0000000000000001", 86'400 + 10);
    age(store.directory() / ".ticket-0000000000000002", 86'400 - 10);
    age(store.directory() / "old.json", 10 * 86'400);
    store.markTicketSpent("another", now);
    // A set, because the directory lists its entries in no fixed order.
    std::set<std::string> names;
    for (const std::string& name : entriesOf(store.directory())) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{".ticket-f45dc82a7523d149", ".ticket-0000000000000002", "old.json",
                                            store.ticketMarkerURL("another").filename().string()}));
}

// The parent of the store's folder is a regular file, so the folder cannot be created. The failure
// is not reported to the caller, and the ticket simply still counts as unspent.
TEST_F(HelperIdentityStoreTest, MarkingATicketNeverFails) {
    writeFile(temporary.path() / "file", "");
    const HelperIdentityStore blocked(temporary.path() / "file" / "state");
    blocked.markTicketSpent("ticket");
    EXPECT_FALSE(blocked.isTicketSpent("ticket"));
}

// A given path is used as it stands, and no value selects the standard folder in the user's
// Library. Only paths are compared, so the standard folder's contents do not matter here.
TEST(HelperIdentityStoreFolder, StateDirectory) {
    EXPECT_EQ(HelperIdentityStore::stateDirectory(std::string_view("/tmp/some state")), fs::path("/tmp/some state"));
    const HelperIdentityStore overridden(HelperIdentityStore::stateDirectory(std::string_view("/tmp/x")));
    EXPECT_EQ(overridden.fileURL(code).parent_path(), fs::path("/tmp/x"));
    const fs::path standard = HelperIdentityStore::stateDirectory(std::nullopt);
    EXPECT_EQ(standard.filename(), "Voxwell MCP");
    EXPECT_EQ(standard.parent_path().filename(), "Application Support");
    EXPECT_EQ(standard.parent_path().parent_path().filename(), "Library");
    EXPECT_TRUE(standard.is_absolute());
}

// Several processes on one folder

/// Runs `body` in `count` child processes released at the same moment; each child's exit status
/// is 0 when its body returned and no exception escaped.
template <typename Body>
std::vector<int> runInProcesses(int count, Body body) {
    // The pipe is the starting gate: children block reading it until the parent closes the write
    // end, which releases them together.
    int gate[2];
    // An empty result does not equal the expected list of zeros, so the calling test fails.
    if (::pipe(gate) != 0) return {};
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        const pid_t child = ::fork();
        // The child must close its own copy of the write end. While any process holds one open,
        // the pipe never reaches end of file and the readers would wait forever.
        if (child == 0) {
            ::close(gate[1]);
            char byte;
            (void)::read(gate[0], &byte, 1);  // returns at end of file, when the parent opens the gate
            int status = 0;
            // Nothing may escape into the test code that the child inherited. Leaving through
            // _exit also skips destructors, so a child does not delete the temporary folder its
            // siblings still use. Only the status goes back, so a body reports failure by
            // throwing.
            try {
                body(index);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> statuses;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal gives 128 plus its number, so an abort (6) shows as 134 and
        // cannot be mistaken for success.
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return statuses;
}

// Sixteen processes ask for the same client while no file exists. Whichever identity ends up on
// disk, every process must have been given that one, or some would go on with an id that was never
// kept.
TEST_F(HelperIdentityStoreTest, ConcurrentCreatorsSettleOnOneIdentity) {
    // Kept outside the store's folder, so the listing at the end sees only what the store wrote.
    const fs::path results = temporary.path() / "results";
    fs::create_directories(results);
    const auto statuses = runInProcesses(16, [&](int index) {
        const HelperIdentity identity = store.loadOrCreate(code);
        // Memory is not shared after fork, so each child passes its result back in a file of its
        // own.
        std::ofstream(results / std::to_string(index)) << identity.clientID;
    });
    EXPECT_EQ(statuses, std::vector<int>(16, 0));
    const std::string stored = store.load(code).value().clientID;
    for (int index = 0; index < 16; ++index) EXPECT_EQ(readAll(results / std::to_string(index)), stored);
    EXPECT_EQ(entriesOf(store.directory()), std::vector<std::string>{store.fileURL(code).filename().string()});
}

// Mixes all the writing calls on four clients to look for torn files, leftovers and escaped
// exceptions. Which calls win depends on timing, so the checks cover rules that hold for any
// outcome.
TEST_F(HelperIdentityStoreTest, SixteenProcessesCreatePairAndRemoveTogether) {
    const std::vector<std::string> names = {code, desktop, "Cursor", "Zed"};
    // One name starts with a file that every process refuses and may replace.
    store.ensureDirectory();
    writeFile(store.fileURL("Zed"), "{\"version\": 1}");
    // Made before the fork, so all children pair with the same app key and nonce.
    const AppSide app;

    const auto statuses = runInProcesses(16, [&](int index) {
        for (int round = 0; round < 40; ++round) {
            // Processes start on different names and move on each round: index 3 in round 2 gives
            // 5 % 4 = 1, "Claude Desktop".
            const std::string& name = names[static_cast<std::size_t>(index + round) % names.size()];
            const HelperIdentity identity = store.loadOrCreate(name);
            const HelperIdentity paired = store.savePaired(identity, app.publicKey, app.nonce, validNonce);
            store.markVerified(paired);
            // Steps of 5 against 4 names bring the removals round to every name in turn, often
            // while other processes are working on it.
            if ((index + round) % 5 == 0) store.remove(paired);
            if (round % 8 == 0) store.markTicketSpent("ticket-" + std::to_string(index));
        }
    });
    EXPECT_EQ(statuses, std::vector<int>(16, 0));

    for (const std::string& entry : entriesOf(store.directory())) {
        SCOPED_TRACE(entry);
        const fs::path path = store.directory() / entry;
        EXPECT_EQ(modeOf(path), 0600u);
        if (entry.starts_with(".ticket-")) {
            // The prefix ".ticket-" has 8 characters and is followed by 16 hex digits.
            EXPECT_EQ(entry.size(), 8u + 16u);
            continue;
        }
        ASSERT_TRUE(entry.ends_with(".json"));  // no temporary file is left
        const JSONValue json = JSONValue::parse(readAll(path));
        // Also shows that the version 1 file planted for "Zed" did not survive.
        EXPECT_EQ(json.member("version")->intValue(), 2);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Whether a file remains depends on whose removal came last, so only a file that is there
        // has to load.
        if (fs::exists(store.fileURL(name))) {
            EXPECT_TRUE(store.load(name));
        }
    }
    EXPECT_EQ(modeOf(store.directory()), 0700u);
}

}  // namespace
}  // namespace voxwell::mcp
