// Any bytes as a launch: NUL-separated entries, "NAME=value" ones for the environment and the
// others as arguments. Parsing never crashes, gives an equal record for the same input, and keeps
// every bounded field within its bounds; the structured readers run on every value as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "VoxwellCore/config/LaunchConfig.h"

namespace {

using namespace voxwell::core;

// Splits the input into a made-up command line and environment, parses them together as one launch
// and aborts if the resulting record breaks a rule. On the way, readValue hands each environment
// value to the structured readers directly, so they are reached whatever name the fuzzer put
// before the equals sign.
void check(bool condition) {
    if (!condition) std::abort();
}

void readValue(std::string_view value) {
    (void)LaunchRoute::parse(value);
    (void)LaunchConfig::parseSyncScenario(value);
    if (const auto version = LaunchConfig::parseVersion(value)) check(!version->empty());
    const LaunchConfig::AlwaysOnSwitches switches = LaunchConfig::parseAlwaysOn(value);
    // An absent buffer is fine, but one that is read must be at least 1 and within the limit.
    if (switches.buffer) check(*switches.buffer >= 1 && *switches.buffer <= LaunchConfig::alwaysOnBufferLimit);
    if (const auto servers = LaunchConfig::parseLocalServers(value)) {
        check(!servers->empty());
        for (const FakeLocalServer& server : *servers) {
            check(!server.models.empty());
            for (const auto& model : server.models) check(!model.name.empty() && model.status != RowStatus::aiOff);
        }
    }
    if (const auto apps = LaunchConfig::parseServerApps(value)) check(!apps->empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first argument stands for the program path, as in a real argument list.
    LaunchConfig::Arguments arguments{"/app"};
    LaunchConfig::Environment environment;
    std::size_t start = 0;
    // The test includes the end, so empty input still gives one empty argument, and so does a
    // trailing NUL.
    while (start <= input.size()) {
        std::size_t end = input.find('\0', start);
        // Without this, end + 1 would wrap to 0 for the last entry and the loop would never
        // finish.
        if (end == std::string_view::npos) end = input.size();
        const std::string_view entry = input.substr(start, end - start);
        // The first equals sign splits the entry: "A=b=c" gives the name A and the value "b=c".
        if (const std::size_t equals = entry.find('='); equals != std::string_view::npos) {
            environment.emplace(std::string(entry.substr(0, equals)), std::string(entry.substr(equals + 1)));
            readValue(entry.substr(equals + 1));
        } else {
            arguments.emplace_back(entry);
        }
        start = end + 1;
    }

    const LaunchConfig first = LaunchConfig::parse(arguments, environment);
    const LaunchConfig second = LaunchConfig::parse(arguments, environment);
    check(first == second);
    check(!(first.syncAudioOff && first.syncAudioIntro));
    check(!first.mcpTestPort || *first.mcpTestPort != 0);
    check(!first.llmContext || LaunchConfig::llmContextRange.contains(*first.llmContext));
    // Reads as an implication: always-on may be set only when UI testing is.
    check(!first.alwaysOnOn || first.uiTesting);
    check(!first.channel || !first.channel->empty());
    check(!first.alwaysOnFact && !first.fakeCall && !first.callDetectionLive);
    // Outside the fake engine and UI testing, a launch must not be able to set these fields.
    if (!first.useFakeEngine && !first.uiTesting) {
        check(!first.mcpOn && !first.mcpAutoAllow && !first.mcpTestPort && !first.summarizer);
    }
    return 0;
}
