/*
 * Turns a transcript and its header into plain text, and a title into a file name. The full copy
 * puts the header first and then the body, whose blocks each pass through filler removal and
 * trimming before a speaker and time are added. Everything is computed from the arguments, so the
 * calls need no order.
 */
#include "VoxwellCore/transcript/TranscriptCopy.h"

#include "VoxwellCore/transcript/Characters.h"
#include "VoxwellCore/transcript/DisplayFormat.h"
#include "VoxwellCore/transcript/FillerWordFilter.h"
#include "platform/Unicode.h"

namespace voxwell::core::TranscriptCopy {

namespace {

constexpr std::string_view separator = " \u00B7 ";

std::string joined(const std::vector<std::string>& parts, std::string_view glue) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += glue;
        text += parts[i];
    }
    return text;
}

}  // namespace

std::string headerText(const Header& header, const platform::DateSettings& settings) {
    std::vector<std::string> lines;
    if (header.title) {
        // A title of nothing but whitespace adds no line, so the copy then opens with the date.
        const std::string_view title = Characters::trimmed(*header.title);
        if (!title.empty()) lines.emplace_back(title);
    }
    lines.push_back(DisplayFormat::fullDateTime(header.start, settings) + std::string(separator) +
                    DisplayFormat::duration(header.duration));
    if (!header.speakers.empty()) lines.push_back(std::string(speakersLabel) + " " + joined(header.speakers, ", "));
    if (!header.tags.empty()) lines.push_back(std::string(tagsLabel) + " " + joined(header.tags, ", "));
    return joined(lines, "\n");
}

std::string blockText(std::string_view text, bool removeFillers) {
    if (!removeFillers) return std::string(Characters::trimmed(text));
    // Trimming comes second because removing a filler at either end can leave a space behind. The
    // string is built in the same statement, while the cleaned text that the view may point into
    // is still alive.
    return std::string(Characters::trimmed(FillerWordFilter::clean(text)));
}

std::string turnBlock(std::string_view text, const std::optional<std::string>& speakerName, bool forceHours,
                      double start) {
    std::string block = speakerName ? *speakerName + std::string(separator) : std::string();
    block += DisplayFormat::timestamp(start, forceHours);
    block += '\n';
    block += text;
    return block;
}

std::string body(const TranscriptDocument& document, Style style, bool removeFillers, bool forceHours,
                 const SpeakerName& speakerName) {
    std::vector<std::string> blocks;
    for (const Turn& turn : document.turns) {
        std::string text = blockText(turn.text(), removeFillers);
        // Tested after cleaning, so a turn that held only fillers leaves no bare speaker and time
        // line.
        if (text.empty()) continue;
        if (style == Style::textOnly) {
            blocks.push_back(std::move(text));
            continue;
        }
        std::optional<std::string> name;
        // An empty std::function throws when called, so it is tested first. A turn without a key
        // or a name shows the time alone.
        if (const auto& key = turn.effectiveSpeakerKey(); key && speakerName) name = speakerName(*key);
        blocks.push_back(turnBlock(text, name, forceHours, turn.range.start));
    }
    return joined(blocks, "\n\n");
}

std::string text(const TranscriptDocument& document, const Header& header, bool removeFillers,
                 const SpeakerName& speakerName, const platform::DateSettings& settings) {
    std::string result = headerText(header, settings);
    // Hours are decided once from the length of the recording, so the timestamps of all blocks
    // share one form.
    const std::string blocks = body(document, Style::withSpeakersAndTimes, removeFillers,
                                    DisplayFormat::needsHours(header.duration), speakerName);
    if (!blocks.empty()) {
        result += "\n\n";
        result += blocks;
    }
    return result;
}

std::string fileName(const std::optional<std::string>& title, platform::Instant date, std::string_view timeZoneID) {
    std::string name = title.value_or(std::string());
    // Replacing byte by byte is sound in UTF-8: these ASCII bytes do not occur inside a longer
    // character.
    for (char& c : name) {
        if (c == '/' || c == ':' || c == '\\') c = '-';
    }
    // The first trim keeps leading spaces from using up the limit; the second removes a space left
    // at the end by the cut.
    std::string_view kept = Characters::trimmed(platform::graphemePrefix(Characters::trimmed(name), fileNameLimit));
    std::string result(kept);
    if (result.empty()) {
        // A fixed locale and calendar keep the digits and the year the same whatever the user's
        // settings are; only the time zone varies.
        const platform::DateSettings posix{"en_US_POSIX", std::string(timeZoneID), "gregorian"};
        result = "Transcript " + platform::DateFormat::format(date, "yyyy-MM-dd HH.mm", posix);
    }
    return result + ".txt";
}

std::optional<Style> styleFor(CopyFormat format) {
    switch (format) {
        case CopyFormat::off: return std::nullopt;
        case CopyFormat::textOnly: return Style::textOnly;
        case CopyFormat::withSpeakers: return Style::withSpeakersAndTimes;
    }
    // Reached only by a value that is none of the enumerators.
    return std::nullopt;
}

}  // namespace voxwell::core::TranscriptCopy
