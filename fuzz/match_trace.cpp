// Any bytes given to the match-trace reader: it refuses them with the core's decoding error (or
// the JSON parser's), or gives a trace that writes out and reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VoxwellCore/voices/MatchTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using voxwell::core::MatchTrace;
    using voxwell::mcp::JSONValue;
    MatchTrace trace;
    try {
        trace = MatchTrace::fromJSON(JSONValue::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const voxwell::mcp::JSONParseError&) {
        return 0;
    } catch (const voxwell::core::DecodingError&) {
        return 0;
    }
    // Every number read from JSON is finite, so writing cannot fail.
    const MatchTrace back = MatchTrace::fromJSON(JSONValue::parse(trace.toJSON().encoded()));
    if (!(back == trace)) std::abort();
    return 0;
}
