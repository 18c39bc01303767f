/*
 * Sorts audio-session status codes into failures for starting capture, and spells codes as text.
 * Only a code outside the two known groups reaches fourCC, whose text becomes part of the `other`
 * message.
 */
#include "VoxwellCore/contracts/AudioSessionErrorTable.h"

namespace voxwell::core::AudioSessionErrorTable {

AlwaysOnFailure failure(std::int64_t code) {
    if (code == cannotInterruptOthers || code == cannotStartRecording) {
        return AlwaysOnFailure(AlwaysOnFailureKind::needsForeground);
    }
    if (code == insufficientPriority || code == siriIsRecording) {
        return AlwaysOnFailure(AlwaysOnFailureKind::callInProgress);
    }
    // badParam has no case here, so -50 gives "OSStatus -50".
    return AlwaysOnFailure::other("OSStatus " + fourCC(code));
}

bool isCategoryRefusal(std::int64_t code) { return code == badParam || code == incompatibleCategory; }

std::string fourCC(std::int64_t code) {
    // Only a code that fits 32 bits unsigned has four bytes; the range test comes before any shift.
    if (code < 0 || code > 0xFFFF'FFFFLL) return std::to_string(code);
    const auto bits = static_cast<std::uint32_t>(code);
    std::string characters;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Takes the highest byte first: 560557684 is 0x21696E74, so shift 24 gives 0x21, '!', and
        // the rest give "int".
        const auto byte = static_cast<unsigned char>((bits >> shift) & 0xFFu);
        if (byte < 32 || byte > 126) return std::to_string(code);
        characters += static_cast<char>(byte);
    }
    return characters;
}

}  // namespace voxwell::core::AudioSessionErrorTable
