// Any bytes given to the transcript reader: it either refuses them with its decoding error or gives
// a document that writes out and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VoxwellCore/transcript/TranscriptDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using voxwell::core::TranscriptDocument;
    TranscriptDocument document;
    try {
        document = TranscriptDocument::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const voxwell::core::DecodingError&) {
        return 0;
    }
    // A document read from JSON holds only finite times, so writing it cannot fail.
    const TranscriptDocument back = TranscriptDocument::decode(document.encoded());
    (void)document.plainText();
    if (!(back == document)) std::abort();
    return 0;
}
