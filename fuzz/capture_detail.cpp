// Any text as a stored capture detail or app-activity transition: a detail that reads writes out
// and reads back equal; a transition either reads or is refused with the decoding error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VoxwellCore/audio/AppActivity.h"
#include "VoxwellCore/audio/CaptureDetail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace voxwell::core;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto detail = CaptureDetail::decode(text)) {
        const auto back = CaptureDetail::decode(detail->json());
        if (!back || !(*back == *detail)) std::abort();
    }
    try {
        const auto transition = AppActivity::Transition::fromJSON(voxwell::mcp::JSONValue::parse(text));
        (void)transition.toJSON().encoded();
    } catch (const voxwell::mcp::JSONParseError&) {
    } catch (const DecodingError&) {
    }
    return 0;
}
