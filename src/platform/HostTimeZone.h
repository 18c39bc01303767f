// The time zone that the C library uses for local time (TZ, else /etc/localtime), as a zone id
// that the date functions take. Only platform code uses it: the zone behind a rule id is an ICU
// zone. Any thread may call these functions; the zones made here are kept for the process.
#pragma once

#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <string_view>

namespace voxwell::platform {

/// The host's zone as the C library resolves it now: an Olson name (from TZ, or from the link of
/// /etc/localtime) that ICU knows is given as that name; any other setting (a POSIX rule such as
/// "CET-1CEST,M3.5.0,M10.5.0/3", a zone file ICU does not know) as a rule id ("TZ=" and the
/// setting), whose offsets and changes are those that localtime_r gives under it; no setting at
/// all as "UTC". An unreadable setting gives offset 0 all year, as in the C library.
std::string hostTimeZoneID();

/// Whether the id is a rule id made by hostTimeZoneID.
bool isHostRuleZoneID(std::string_view id);

/// The zone of a rule id that hostTimeZoneID gave in this process; nullptr for any other id.
std::unique_ptr<icu::TimeZone> hostRuleTimeZone(std::string_view id);

}  // namespace voxwell::platform
