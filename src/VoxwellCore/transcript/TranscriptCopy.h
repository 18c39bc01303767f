// The plain-text copy of a recording's transcript (a header, then one block per turn) and the
// file name it is saved under. Pure functions over values: any thread may call them. Dates are
// written in the settings' locale and time zone; a zone id that names none throws
// platform::DateFormatError.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/transcript/CopyFormat.h"
#include "VoxwellCore/transcript/TranscriptDocument.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/DateFormat.h"
#include "platform/Instant.h"
#include "platform/UserDateSettings.h"

namespace voxwell::core::TranscriptCopy {

enum class Style {
    withSpeakersAndTimes,  // each block opens with "<speaker> · <time>"
    textOnly,
};

struct Header {
    std::optional<std::string> title;
    platform::Instant start;
    double duration = 0;  // seconds
    std::vector<std::string> speakers;
    std::vector<std::string> tags;

    /// Texts compare as canonically equivalent, the date and length as doubles.
    friend bool operator==(const Header& a, const Header& b) {
        const auto sameTexts = [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
            return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameText);
        };
        return sameOptionalText(a.title, b.title) && a.start == b.start && a.duration == b.duration &&
               sameTexts(a.speakers, b.speakers) && sameTexts(a.tags, b.tags);
    }
};

/// The name to print for a speaker key, or none.
using SpeakerName = std::function<std::optional<std::string>(std::string_view speakerKey)>;

inline constexpr std::size_t fileNameLimit = 80;
inline constexpr std::string_view speakersLabel = "Speakers:";
inline constexpr std::string_view tagsLabel = "Tags:";

/// The header, a blank line, then every turn with its speaker and time (hours when the recording
/// lasts an hour or more); the header alone when no turn has text. Dates are in the user's own
/// locale and time zone unless settings are given.
std::string text(const TranscriptDocument& document, const Header& header, bool removeFillers,
                 const SpeakerName& speakerName,
                 const platform::DateSettings& settings = platform::currentDateSettings());

/// The title (when it has text), the date and length, then the speakers and tags lines when any.
std::string headerText(const Header& header, const platform::DateSettings& settings);

/// The turns' blocks, a blank line between two; turns without text are left out.
std::string body(const TranscriptDocument& document, Style style, bool removeFillers, bool forceHours,
                 const SpeakerName& speakerName);

/// The text without fillers when asked, trimmed.
std::string blockText(std::string_view text, bool removeFillers);

/// "<name> · <time>" (or the time alone), a line break, then the text as given.
std::string turnBlock(std::string_view text, const std::optional<std::string>& speakerName, bool forceHours,
                      double start);

/// The title made safe for a file name ("/", ":" and "\" become "-"), at most 80 characters, or
/// "Transcript yyyy-MM-dd HH.mm" when it has no text; then ".txt".
std::string fileName(const std::optional<std::string>& title, platform::Instant date, std::string_view timeZoneID);

std::optional<Style> styleFor(CopyFormat format);

}  // namespace voxwell::core::TranscriptCopy
