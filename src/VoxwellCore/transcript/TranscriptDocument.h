// The stored transcript of one recording and its JSON form.
// A plain value: any thread may read, copy, encode or decode one.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/transcript/TimedWord.h"
#include "VoxwellCore/transcript/Turn.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

/// Writing failed: a time was not finite, which JSON cannot hold.
struct TranscriptEncodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TranscriptDocument {
    static constexpr std::int64_t currentVersion = 1;

    std::vector<TimedWord> words;
    std::vector<Turn> turns;
    std::optional<std::string> language;
    std::string asrModelID;
    std::int64_t version = currentVersion;

    /// True when at least one turn has a speakerKey (an override alone does not count).
    bool hasSpeakers() const;

    /// One line per turn (its words joined by one space), joined by line feeds, no trailing one.
    std::string plainText() const;

    /// The JSON text, keys in the stored order. Throws TranscriptEncodingError.
    std::string encoded() const;

    /// Any key order, unknown keys ignored, any version. Throws DecodingError when the bytes are not
    /// JSON, a required key is missing, a value has another type, or a turn's id is no UUID.
    static TranscriptDocument decode(std::string_view json);

    /// Texts compare as canonically equivalent Unicode.
    friend bool operator==(const TranscriptDocument& a, const TranscriptDocument& b) {
        return a.version == b.version && a.words == b.words && a.turns == b.turns &&
               sameOptionalText(a.language, b.language) && sameText(a.asrModelID, b.asrModelID);
    }
};

}  // namespace voxwell::core
