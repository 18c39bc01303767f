/*
 * Turns one evidence record into a JSON object and back, with a field writer on one side and a
 * rule-checking reader on the other. The two methods mirror each other and share nothing but the
 * key texts, so a key or type changed in one must be changed in the other. A mismatch on a
 * required key makes reading throw, while one on an optional key just reads as absent.
 */
#include "VoxwellCore/voices/ProfileEvidence.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/voices/JSONFieldWriter.h"

namespace voxwell::core {

// Required fields are written even when they are 0 or false, because fromJSON insists on finding
// them.
mcp::JSONValue ProfileEvidence::toJSON() const {
    JSONFieldWriter out;
    out.uuid("profileID", profileID);
    out.float32("score", score);
    out.optionalFloat32("trustedTop", trustedTop);
    out.optionalFloat32("trustedScore", trustedScore);
    out.integer("trustedCount", trustedCount);
    out.integer("untrustedCount", untrustedCount);
    out.boolean("askOnly", askOnly);
    out.optionalFloat32("negativeMax", negativeMax);
    out.boolean("blocked", blocked);
    out.optionalFloat32("cohortMax", cohortMax);
    out.optionalInteger("otherChannelTrustedCount", otherChannelTrustedCount);
    out.optionalFloat32("autoScore", autoScore);
    out.optionalInteger("groupCount", groupCount);
    out.optionalInteger("groupSize", groupSize);
    out.optionalInteger("groupTrustedCount", groupTrustedCount);
    out.optionalFloat32("singletonBorrowShadow", singletonBorrowShadow);
    out.optionalFloat32("groupBestScore", groupBestScore);
    out.optionalFloat32("autoTrustedScore", autoTrustedScore);
    out.optionalFloat32("autoCentroidCosine", autoCentroidCosine);
    return out.take();
}

// The path says where the value sits in a larger document, so that an error inside a nested record
// can point to its full place.
ProfileEvidence ProfileEvidence::fromJSON(const mcp::JSONValue& value, const CodingPath& path) {
    const JSONObjectReader in(value, path, traceReadRules);
    // Each field is assigned below, so the struct's defaults do not stand in for missing keys: a
    // missing score throws and does not read as 0.
    ProfileEvidence evidence;
    evidence.profileID = in.uuid("profileID");
    evidence.score = in.float32("score");
    evidence.trustedTop = in.optionalFloat32("trustedTop");
    evidence.trustedScore = in.optionalFloat32("trustedScore");
    evidence.trustedCount = in.int64("trustedCount");
    evidence.untrustedCount = in.int64("untrustedCount");
    evidence.askOnly = in.boolean("askOnly");
    evidence.negativeMax = in.optionalFloat32("negativeMax");
    evidence.blocked = in.boolean("blocked");
    evidence.cohortMax = in.optionalFloat32("cohortMax");
    evidence.otherChannelTrustedCount = in.optionalInt64("otherChannelTrustedCount");
    evidence.autoScore = in.optionalFloat32("autoScore");
    // An absent count stays distinct from 0, which keeps "group scoring did not run" apart from a
    // real count.
    evidence.groupCount = in.optionalInt64("groupCount");
    evidence.groupSize = in.optionalInt64("groupSize");
    evidence.groupTrustedCount = in.optionalInt64("groupTrustedCount");
    evidence.singletonBorrowShadow = in.optionalFloat32("singletonBorrowShadow");
    evidence.groupBestScore = in.optionalFloat32("groupBestScore");
    evidence.autoTrustedScore = in.optionalFloat32("autoTrustedScore");
    evidence.autoCentroidCosine = in.optionalFloat32("autoCentroidCosine");
    return evidence;
}

}  // namespace voxwell::core
