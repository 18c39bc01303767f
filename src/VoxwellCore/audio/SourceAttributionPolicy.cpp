/*
 * Stores the attribution thresholds as a JSON object and rebuilds them from it. The two functions
 * mirror each other by key text and number type, so a field added, renamed or retyped must change
 * in both, and stored policies written before such a change no longer match.
 */
#include "VoxwellCore/audio/SourceAttributionPolicy.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {

using mcp::JSONValue;

JSONValue SourceAttributionPolicy::toJSON() const {
    JSONValue::Object object;
    object.set("frameSeconds", JSONValue::number(frameSeconds));
    // Fields declared `float` go through `floatNumber` here and `float32` on reading. Passing one
    // to `JSONValue::number` would widen it to double first and change the stored text.
    object.set("silenceFloorDB", mcp::floatNumber(silenceFloorDB));
    object.set("referencePercentile", JSONValue::number(referencePercentile));
    object.set("relativeFloorDB", mcp::floatNumber(relativeFloorDB));
    object.set("voicedRelativeFloorDB", mcp::floatNumber(voicedRelativeFloorDB));
    object.set("minVoicedFrames", JSONValue(minVoicedFrames));
    object.set("systemHangoverSeconds", JSONValue::number(systemHangoverSeconds));
    object.set("minVoicedShare", JSONValue::number(minVoicedShare));
    object.set("minActiveFrames", JSONValue(minActiveFrames));
    object.set("systemShareMin", mcp::floatNumber(systemShareMin));
    object.set("micShareMax", mcp::floatNumber(micShareMax));
    object.set("minCleanSeconds", JSONValue::number(minCleanSeconds));
    object.set("minStemCoverage", JSONValue::number(minStemCoverage));
    return JSONValue(std::move(object));
}

SourceAttributionPolicy SourceAttributionPolicy::fromJSON(const JSONValue& json) {
    const auto root = CodingPath::root();
    const JSONObjectReader reader(json, root);
    // The defaults set here are all overwritten and do not fill in for absent members. Ranges are
    // not checked in this function; the attribution code handles unusual values itself, clamping
    // the percentile to 0 … 1 and giving minimum counts of zero or less their own meaning.
    SourceAttributionPolicy policy;
    policy.frameSeconds = reader.number("frameSeconds");
    policy.silenceFloorDB = reader.float32("silenceFloorDB");
    policy.referencePercentile = reader.number("referencePercentile");
    policy.relativeFloorDB = reader.float32("relativeFloorDB");
    policy.voicedRelativeFloorDB = reader.float32("voicedRelativeFloorDB");
    policy.minVoicedFrames = reader.int64("minVoicedFrames");
    policy.systemHangoverSeconds = reader.number("systemHangoverSeconds");
    policy.minVoicedShare = reader.number("minVoicedShare");
    policy.minActiveFrames = reader.int64("minActiveFrames");
    policy.systemShareMin = reader.float32("systemShareMin");
    policy.micShareMax = reader.float32("micShareMax");
    policy.minCleanSeconds = reader.number("minCleanSeconds");
    policy.minStemCoverage = reader.number("minStemCoverage");
    return policy;
}

}  // namespace voxwell::core
