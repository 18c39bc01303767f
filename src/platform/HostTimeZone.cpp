#include "platform/HostTimeZone.h"

#include <unicode/rbtz.h>
#include <unicode/simpletz.h>
#include <unicode/tzrule.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace voxwell::platform {
namespace {

constexpr std::string_view rulePrefix = "TZ=";

/// The local time offset in force at an instant, as localtime_r reports it.
struct LocalOffset {
    long seconds = 0;  // east of UTC
    bool daylight = false;
    friend bool operator==(const LocalOffset&, const LocalOffset&) = default;
};

std::optional<LocalOffset> localOffset(std::time_t instant) {
    std::tm fields{};
    if (!::localtime_r(&instant, &fields)) return std::nullopt;
    return LocalOffset{fields.tm_gmtoff, fields.tm_isdst > 0};
}

struct Change {
    std::time_t at;
    LocalOffset offset;
};

// From late 1901 to early 2106: every date a recording or a query can sensibly name. Probed day
// by day, since a rule may keep summer time for only a few days; each change seen is narrowed to
// the second and the scan goes on from it, so a second change before the next probe is found too.
constexpr std::time_t scanStart = -(std::time_t{1} << 31);
constexpr std::time_t scanEnd = std::time_t{1} << 32;
constexpr std::time_t scanStep = 24 * 3600;

/// The offset at the start of the scan and every change after it, under the C library's setting now.
std::pair<LocalOffset, std::vector<Change>> scanOffsets() {
    LocalOffset current = localOffset(scanStart).value_or(LocalOffset{});
    const LocalOffset initial = current;
    std::vector<Change> changes;
    for (std::time_t before = scanStart; before < scanEnd;) {
        const std::time_t probe = std::min(before + scanStep, scanEnd);
        const std::optional<LocalOffset> seen = localOffset(probe);
        if (!seen || *seen == current) {
            before = probe;
            continue;
        }
        std::time_t low = before, high = probe;  // current holds at low, another offset at high
        while (high - low > 1) {
            const std::time_t middle = low + (high - low) / 2;
            if (localOffset(middle).value_or(current) == current) low = middle;
            else high = middle;
        }
        current = localOffset(high).value_or(*seen);
        changes.push_back({high, current});
        before = high;
    }
    return {initial, std::move(changes)};
}

std::int32_t milliseconds(long seconds) { return static_cast<std::int32_t>(seconds * 1000); }

/// The standard (raw) offset and the daylight saving of each offset: a daylight offset is split
/// against the standard offset nearest before it (or after it, or one hour when there is none).
std::pair<std::int32_t, std::int32_t> splitOffset(const std::vector<LocalOffset>& sequence, std::size_t index) {
    const LocalOffset& offset = sequence[index];
    if (!offset.daylight) return {milliseconds(offset.seconds), 0};
    std::optional<long> standard;
    for (std::size_t i = index; i-- > 0 && !standard;)
        if (!sequence[i].daylight) standard = sequence[i].seconds;
    for (std::size_t i = index + 1; i < sequence.size() && !standard; ++i)
        if (!sequence[i].daylight) standard = sequence[i].seconds;
    const long raw = standard.value_or(offset.seconds - 3600);
    return {milliseconds(raw), milliseconds(offset.seconds - raw)};
}

/// An ICU zone with the C library's offsets and changes under its setting now.
std::unique_ptr<icu::TimeZone> makeRuleZone(const std::string& id) {
    const icu::UnicodeString name = icu::UnicodeString::fromUTF8(id);
    const auto [initial, changes] = scanOffsets();
    if (changes.empty()) return std::make_unique<icu::SimpleTimeZone>(milliseconds(initial.seconds), name);

    std::vector<LocalOffset> sequence{initial};
    for (const Change& change : changes) sequence.push_back(change.offset);
    const auto [initialRaw, initialSaving] = splitOffset(sequence, 0);
    auto zone = std::make_unique<icu::RuleBasedTimeZone>(
        name, new icu::InitialTimeZoneRule(icu::UnicodeString(u"initial"), initialRaw, initialSaving));
    // One rule per distinct offset, holding every instant at which it starts.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<UDate>> starts;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        starts[splitOffset(sequence, i + 1)].push_back(static_cast<UDate>(changes[i].at) * 1000.0);
    }
    UErrorCode status = U_ZERO_ERROR;
    for (const auto& [offset, times] : starts) {
        zone->addTransitionRule(new icu::TimeArrayTimeZoneRule(icu::UnicodeString(u"change"), offset.first,
                                                               offset.second, times.data(),
                                                               static_cast<std::int32_t>(times.size()),
                                                               icu::DateTimeRule::UTC_TIME),
                                status);
    }
    zone->complete(status);
    if (U_FAILURE(status)) {
        // Not expected; the offset of now is better than none.
        const std::optional<LocalOffset> now = localOffset(std::time(nullptr));
        return std::make_unique<icu::SimpleTimeZone>(milliseconds(now ? now->seconds : 0), name);
    }
    return zone;
}

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
/// Rule zones by id, made once: scanning the offsets takes milliseconds.
std::map<std::string, std::unique_ptr<icu::TimeZone>, std::less<>>& registry() {
    static std::map<std::string, std::unique_ptr<icu::TimeZone>, std::less<>> zones;
    return zones;
}

std::string registeredRuleID(std::string_view setting) {
    std::string id = std::string(rulePrefix) + std::string(setting);
    const std::lock_guard lock(registryMutex());
    auto& zones = registry();
    if (zones.find(id) == zones.end()) zones.emplace(id, makeRuleZone(id));
    return id;
}

/// Whether ICU has this name among its own zones (not one of its custom "GMT+5" forms, which
/// count hours east where the C library counts them west).
bool isICUSystemZone(std::string_view name) {
    if (name.empty()) return false;
    icu::UnicodeString canonical;
    UBool isSystemID = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size()))),
                                  canonical, isSystemID, status);
    return U_SUCCESS(status) && isSystemID;
}

std::filesystem::path zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path("/usr/share/zoneinfo");
}

/// The zone name in a path into a zone folder ("…/zoneinfo/Europe/Berlin" names "Europe/Berlin").
std::optional<std::string> nameInZoneFolder(const std::filesystem::path& path) {
    const std::string text = path.lexically_normal().string();
    const auto at = text.rfind("/zoneinfo/");
    if (at == std::string::npos) return std::nullopt;
    std::string name = text.substr(at + 10);
    if (name.starts_with("posix/")) name.erase(0, 6);
    return name;
}

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

/// The Olson name that the C library reads for this TZ file name, when ICU knows it too.
std::optional<std::string> olsonName(std::string_view file) {
    if (file.empty()) return std::nullopt;
    std::optional<std::string> name;
    if (file.front() == '/') {
        if (isRegularFile(file)) name = nameInZoneFolder(file);
    } else {
        const std::filesystem::path relative(file);
        for (const auto& part : relative)
            if (part == "..") return std::nullopt;
        if (isRegularFile(zoneFolder() / relative)) name = std::string(file);
    }
    if (name && isICUSystemZone(*name)) return name;
    return std::nullopt;
}

}  // namespace

std::string hostTimeZoneID() {
    ::tzset();  // localtime_r need not look at TZ again by itself
    const char* setting = std::getenv("TZ");
    if (!setting) {
        std::error_code error;
        std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", error);
        if (!error) {
            if (target.is_relative()) target = std::filesystem::path("/etc") / target;
            if (const auto name = nameInZoneFolder(target); name && isICUSystemZone(*name)) return *name;
        }
        std::error_code missing;
        if (!std::filesystem::exists("/etc/localtime", missing)) return "UTC";
        return registeredRuleID(":/etc/localtime");
    }
    const std::string_view value(setting);
    if (value.empty()) return "UTC";
    if (auto name = olsonName(value.starts_with(':') ? value.substr(1) : value)) return std::move(*name);
    return registeredRuleID(value);
}

bool isHostRuleZoneID(std::string_view id) { return id.starts_with(rulePrefix); }

std::unique_ptr<icu::TimeZone> hostRuleTimeZone(std::string_view id) {
    if (!isHostRuleZoneID(id)) return nullptr;
    const std::lock_guard lock(registryMutex());
    const auto& zones = registry();
    const auto found = zones.find(id);
    return found == zones.end() ? nullptr : std::unique_ptr<icu::TimeZone>(found->second->clone());
}

}  // namespace voxwell::platform
