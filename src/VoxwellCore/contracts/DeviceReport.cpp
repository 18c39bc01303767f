/*
 * Converts a device report to and from its JSON object, and compares reports. Writing and reading
 * go through the same member names, so a renamed key must change on both sides. Reading picks out
 * only the members named here; others in the object are not carried into the report or written
 * back.
 */
#include "VoxwellCore/contracts/DeviceReport.h"

#include <utility>

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

using mcp::JSONValue;

namespace {

JSONValue rowJSON(const DeviceReport::Row& row) {
    JSONValue::Object object;
    object.set("k", row.k);
    object.set("s", row.s);
    object.set("f", row.f);
    // From here on a member is written only when it has a value, so an absent `t` stays distinct
    // from false.
    if (row.rs) object.set("rs", *row.rs);
    if (row.p) object.set("p", *row.p);
    if (row.m) object.set("m", *row.m);
    if (row.ctx) object.set("ctx", *row.ctx);
    if (row.t) object.set("t", *row.t);
    return object;
}

// k, s and f are required; a missing or null one throws DecodingError, which fromJSON lets
// through.
DeviceReport::Row rowFrom(const JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    DeviceReport::Row row;
    row.k = reader.string("k");
    row.s = reader.string("s");
    row.f = reader.int64("f");
    row.rs = reader.optionalInt64("rs");
    row.p = reader.optionalString("p");
    row.m = reader.optionalString("m");
    row.ctx = reader.optionalInt64("ctx");
    row.t = reader.optionalBoolean("t");
    return row;
}

// A job that cannot be read is dropped, not an error: the rest of the report still counts.
std::optional<DeviceReport::Job> jobFrom(const JSONValue& value, const CodingPath& at) {
    try {
        const JSONObjectReader reader(value, at);
        // Both members must be readable, otherwise the whole job is dropped rather than half
        // filled.
        return DeviceReport::Job{reader.uuid("r"), reader.int64("s")};
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

bool operator==(const DeviceReport::Row& a, const DeviceReport::Row& b) {
    return sameText(a.k, b.k) && sameText(a.s, b.s) && a.f == b.f && a.rs == b.rs && sameOptionalText(a.p, b.p) &&
           sameOptionalText(a.m, b.m) && a.ctx == b.ctx && a.t == b.t;
}

bool operator==(const DeviceReport& a, const DeviceReport& b) {
    // Rows compare in order, so the same rows in another sequence make a different report.
    return a.v == b.v && a.auto_ == b.auto_ && a.away == b.away && sameOptionalText(a.name, b.name) &&
           a.job == b.job && a.rows == b.rows;
}

JSONValue DeviceReport::toJSON() const {
    JSONValue::Object object;
    object.set("v", v);
    object.set("auto", auto_);
    object.set("away", away);
    if (name) object.set("name", *name);
    if (job) object.set("job", JSONValue::object({{"r", job->r.text()}, {"s", job->s}}));
    JSONValue::Array rowArray;
    rowArray.reserve(rows.size());
    for (const Row& row : rows) rowArray.push_back(rowJSON(row));
    // Written even when empty, unlike name and job.
    object.set("rows", std::move(rowArray));
    return object;
}

DeviceReport DeviceReport::fromJSON(const JSONValue& value) {
    const CodingPath at = CodingPath::root();
    const JSONObjectReader reader(value, at);
    DeviceReport report;
    // The default covers a missing or null member; a version that is present is kept as read, so 2
    // is written back as 2.
    report.v = reader.optionalInt64("v").value_or(1);
    report.auto_ = reader.optionalBoolean("auto").value_or(false);
    report.away = reader.optionalBoolean("away").value_or(false);
    report.name = reader.optionalString("name");
    if (const JSONValue* job = reader.present("job")) report.job = jobFrom(*job, reader.path("job"));
    if (const JSONValue* rows = reader.present("rows")) report.rows = elementsAt(*rows, reader.path("rows"), rowFrom);
    return report;
}

}  // namespace voxwell::core
