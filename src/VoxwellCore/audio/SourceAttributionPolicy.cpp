#include "VoxwellCore/audio/SourceAttributionPolicy.h"

#include "VoxwellCore/contracts/DecodingError.h"
#include "VoxwellJSON/FloatNumber.h"

namespace voxwell::core {
namespace {

using mcp::JSONValue;

const JSONValue& memberOf(const JSONValue& json, const CodingPath& path, std::string_view key) {
    const JSONValue* value = json.member(key);
    if (!value) throw DecodingError::keyNotFound(path, key);
    if (value->kind() == JSONValue::Kind::null) throw DecodingError::valueNotFound(path / key, "a number");
    return *value;
}

double doubleMember(const JSONValue& json, const CodingPath& path, std::string_view key) {
    const auto value = memberOf(json, path, key).doubleValue();
    if (!value) throw DecodingError::typeMismatch(path / key, "a number");
    return *value;
}

float floatMember(const JSONValue& json, const CodingPath& path, std::string_view key) {
    const auto value = mcp::floatValue(memberOf(json, path, key));
    if (!value) throw DecodingError::typeMismatch(path / key, "a 32-bit number");
    return *value;
}

std::int64_t intMember(const JSONValue& json, const CodingPath& path, std::string_view key) {
    const auto value = memberOf(json, path, key).exactIntValue();
    if (!value) throw DecodingError::typeMismatch(path / key, "an integer");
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
    const auto path = CodingPath::root();
    if (json.kind() != JSONValue::Kind::object) throw DecodingError::typeMismatch(path, "an object");
    SourceAttributionPolicy policy;
    policy.frameSeconds = doubleMember(json, path, "frameSeconds");
    policy.silenceFloorDB = floatMember(json, path, "silenceFloorDB");
    policy.referencePercentile = doubleMember(json, path, "referencePercentile");
    policy.relativeFloorDB = floatMember(json, path, "relativeFloorDB");
    policy.voicedRelativeFloorDB = floatMember(json, path, "voicedRelativeFloorDB");
    policy.minVoicedFrames = intMember(json, path, "minVoicedFrames");
    policy.systemHangoverSeconds = doubleMember(json, path, "systemHangoverSeconds");
    policy.minVoicedShare = doubleMember(json, path, "minVoicedShare");
    policy.minActiveFrames = intMember(json, path, "minActiveFrames");
    policy.systemShareMin = floatMember(json, path, "systemShareMin");
    policy.micShareMax = floatMember(json, path, "micShareMax");
    policy.minCleanSeconds = doubleMember(json, path, "minCleanSeconds");
    policy.minStemCoverage = doubleMember(json, path, "minStemCoverage");
    return policy;
}

}  // namespace voxwell::core
