#include "VoxwellCore/audio/SourceAttributionPolicy.h"

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {
namespace {

using mcp::JSONValue;

double doubleMember(const JSONObjectReader& reader, std::string_view key) {
    const auto value = reader.required(key, "Double").doubleValue();
    if (!value) throw DecodingError::typeMismatch(reader.path(key), "Double");
    return *value;
}

float floatMember(const JSONObjectReader& reader, std::string_view key) {
    const auto value = mcp::floatValue(reader.required(key, "Float"));
    if (!value) throw DecodingError::typeMismatch(reader.path(key), "Float");
    return *value;
}

}  // namespace

JSONValue SourceAttributionPolicy::toJSON() const {
    JSONValue::Object object;
    object.set("frameSeconds", JSONValue::number(frameSeconds));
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
    SourceAttributionPolicy policy;
    policy.frameSeconds = doubleMember(reader, "frameSeconds");
    policy.silenceFloorDB = floatMember(reader, "silenceFloorDB");
    policy.referencePercentile = doubleMember(reader, "referencePercentile");
    policy.relativeFloorDB = floatMember(reader, "relativeFloorDB");
    policy.voicedRelativeFloorDB = floatMember(reader, "voicedRelativeFloorDB");
    policy.minVoicedFrames = reader.int64("minVoicedFrames");
    policy.systemHangoverSeconds = doubleMember(reader, "systemHangoverSeconds");
    policy.minVoicedShare = doubleMember(reader, "minVoicedShare");
    policy.minActiveFrames = reader.int64("minActiveFrames");
    policy.systemShareMin = floatMember(reader, "systemShareMin");
    policy.micShareMax = floatMember(reader, "micShareMax");
    policy.minCleanSeconds = doubleMember(reader, "minCleanSeconds");
    policy.minStemCoverage = doubleMember(reader, "minStemCoverage");
    return policy;
}

}  // namespace voxwell::core
