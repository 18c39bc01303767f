// Invariants of the Unicode layer on arbitrary bytes: clusters cover the input, scrubbing gives
// valid text, NFC is idempotent and agrees with the order, case maps give valid text.
#include "VoxwellCore/summaries/SplitWords.h"
#include "platform/Base64URL.h"
#include "platform/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace voxwell;

// Runs one input through the Unicode functions, the word splitter and the base64url codec, and
// aborts at the first broken relation, which the fuzzer sees as a crash. Results are compared with
// one another, so no stored expected values are needed. The checks are independent and keep no
// state between runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto check = [](bool ok) {
        if (!ok) std::abort();
    };

    std::string joined;
    for (const std::string_view cluster : platform::graphemes(text)) {
        check(!cluster.empty());
        joined += cluster;
    }
    check(joined == text);
    check(platform::graphemeCount(text) == platform::graphemes(text).size());

    const std::string scrubbed = platform::scrubUTF8(text);
    check(platform::isValidUTF8(scrubbed));
    // Holds both ways: valid text must come through scrubbing untouched, and invalid text must be
    // changed by it.
    check(platform::isValidUTF8(text) == (scrubbed == text));
    check(platform::utf16Length(text) == platform::toUTF16(text).size());
    check(platform::fromUTF16(platform::toUTF16(text)) == scrubbed);

    const std::string composed = platform::nfc(text);
    check(platform::isNFC(composed));
    check(platform::nfc(composed) == composed);
    check(platform::compareNFC(text, composed) == 0);
    check(platform::canonicallyEqual(text, scrubbed));

    check(platform::isValidUTF8(platform::lowercased(text)));
    check(platform::isValidUTF8(platform::uppercased(text)));
    check(platform::isValidUTF8(platform::caseFolded(text)));
    (void)platform::isRGIEmoji(text);

    for (const std::string& word : core::splitWords(text)) check(!word.empty());

    // Only the spelling that encoding produces may decode: if two texts gave the same bytes,
    // re-encoding could match just one.
    if (const auto decoded = platform::base64urlDecode(text)) check(platform::base64urlEncode(*decoded) == text);
    return 0;
}
