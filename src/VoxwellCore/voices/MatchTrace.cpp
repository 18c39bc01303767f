/*
 * Converts a match trace to and from its JSON object and compares two traces. The writer and the
 * reader name the same keys in the same order, so a field added to one needs its counterpart in
 * the other and a term in the comparison. The evidence of each profile is delegated to
 * ProfileEvidence in both directions.
 */
#include "VoxwellCore/voices/MatchTrace.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/base/RawValueJSON.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellCore/voices/EncodingError.h"
#include "VoxwellCore/voices/JSONFieldWriter.h"

namespace voxwell::core {

mcp::JSONValue MatchTrace::toJSON() const {
    // The object is local until take, so an encoding error on any field discards the whole record
    // rather than returning part of it.
    JSONFieldWriter out;
    out.integer("version", version);
    out.string("key", key);
    out.number("cleanSeconds", cleanSeconds);
    out.string("kind", rawValue(kind));
    out.optionalUuid("profileID", profileID);
    out.string("reason", reason);
    // An absent score and a score of 0 stay distinct: the first leaves no key, the second writes
    // 0.
    out.optionalFloat32("score", score);
    out.optionalFloat32("runnerUp", runnerUp);
    out.optionalFloat32("margin", margin);
    mcp::JSONValue::Array evidence;
    evidence.reserve(profiles.size());
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        // The error caught here knows only the path within its own profile, so it is rethrown with
        // the position in front: a path of "score" in the third profile becomes
        // "profiles[2].score".
        try {
            evidence.push_back(profiles[i].toJSON());
        } catch (const EncodingError& error) {
            throw EncodingError("profiles[" + std::to_string(i) + "]." + error.path(), error.description());
        }
    }
    // Written even when no profile was scored, as an empty array.
    out.put("profiles", mcp::JSONValue(std::move(evidence)));
    out.integer("cohortSize", cohortSize);
    out.optionalFloat32("cohortTopMean", cohortTopMean);
    out.optionalFloat32("cohortTopStd", cohortTopStd);
    // The three thresholds are written whatever the outcome, so one left at its default is stored
    // as 0 instead of being left out.
    out.float32("autoLabelMin", autoLabelMin);
    out.float32("autoLabelMargin", autoLabelMargin);
    out.float32("askMin", askMin);
    out.optionalString("probeChannel", probeChannel);
    out.optionalString("speakerSource", speakerSource);
    out.optionalFloat32("systemShare", systemShare);
    return out.take();
}

MatchTrace MatchTrace::fromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    const JSONObjectReader in(value, path, traceReadRules);
    // Filled field by field and returned only at the end; a decoding error part way leaves the
    // caller without a trace.
    MatchTrace trace;
    trace.version = in.int64("version");
    trace.key = in.string("key");
    trace.cleanSeconds = in.number("cleanSeconds");
    // The value arrives with its own path, so an error about the kind names that key and not the
    // whole trace.
    trace.kind = in.member("kind", "String", [](const mcp::JSONValue& kind, const CodingPath& at) {
        return enumFromJSON(kind, at, "TraceKind", &parseTraceKind);
    });
    trace.profileID = in.optionalUuid("profileID");
    trace.reason = in.string("reason");
    trace.score = in.optionalFloat32("score");
    trace.runnerUp = in.optionalFloat32("runnerUp");
    trace.margin = in.optionalFloat32("margin");
    trace.profiles = in.elements("profiles", ProfileEvidence::fromJSON);
    trace.cohortSize = in.int64("cohortSize");
    trace.cohortTopMean = in.optionalFloat32("cohortTopMean");
    trace.cohortTopStd = in.optionalFloat32("cohortTopStd");
    trace.autoLabelMin = in.float32("autoLabelMin");
    trace.autoLabelMargin = in.float32("autoLabelMargin");
    trace.askMin = in.float32("askMin");
    trace.probeChannel = in.optionalString("probeChannel");
    trace.speakerSource = in.optionalString("speakerSource");
    trace.systemShare = in.optionalFloat32("systemShare");
    return trace;
}

// Texts go through sameText because a plain string comparison would tell canonically equivalent
// spellings apart. For the optional numbers, two absent values are equal and an absent one differs
// from 0. A NaN in any number makes a trace unequal even to itself.
bool operator==(const MatchTrace& a, const MatchTrace& b) {
    return a.version == b.version && sameText(a.key, b.key) && a.cleanSeconds == b.cleanSeconds && a.kind == b.kind &&
           a.profileID == b.profileID && sameText(a.reason, b.reason) && a.score == b.score &&
           a.runnerUp == b.runnerUp && a.margin == b.margin && a.profiles == b.profiles &&
           a.cohortSize == b.cohortSize && a.cohortTopMean == b.cohortTopMean && a.cohortTopStd == b.cohortTopStd &&
           a.autoLabelMin == b.autoLabelMin && a.autoLabelMargin == b.autoLabelMargin && a.askMin == b.askMin &&
           sameOptionalText(a.probeChannel, b.probeChannel) && sameOptionalText(a.speakerSource, b.speakerSource) &&
           a.systemShare == b.systemShare;
}

}  // namespace voxwell::core
