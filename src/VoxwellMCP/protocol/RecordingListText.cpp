/*
 * Writes the text that answers a recording list: a header with the range shown, a numbered block
 * for each recording, and a cursor line when more remain. The cases with nothing to list are
 * answered first, each with its own sentence. Titles, tags and names pass through singleLine, so
 * that a line break inside one cannot start a line of its own in the reply.
 */
#include "VoxwellMCP/protocol/RecordingListText.h"

#include "VoxwellCore/transcript/DisplayFormat.h"
#include "VoxwellMCP/protocol/SpeakerLabelText.h"
#include "VoxwellMCP/protocol/ToolText.h"
#include "platform/Unicode.h"

namespace voxwell::mcp {

namespace {

constexpr std::string_view separator = " \u00B7 ";
// nameCut and previewLength count characters; the two tag limits count tags.
constexpr std::size_t nameCut = 40;
constexpr std::size_t listTagLimit = 20;
constexpr std::size_t previewLength = 240;
constexpr std::size_t knownTagLimit = 50;

// Stops silently at the limit; the callers add how many tags were left out.
std::string listedTags(const std::vector<std::string>& tags, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < tags.size() && i < limit; ++i) {
        if (i > 0) out += ", ";
        out += cutCharacters(singleLine(tags[i]), nameCut);
    }
    return out;
}

void appendItem(std::vector<std::string>& lines, const MCPRecordingSummary& item, std::int64_t number,
                const ListArguments& arguments, std::string_view timeZoneID) {
    // The empty entry becomes the blank line before the item once the lines are joined.
    lines.emplace_back();
    lines.push_back(std::to_string(number) + ". " + singleLine(item.title) + (item.titleIsAuto ? " (auto title)" : ""));
    lines.push_back("   id: " + item.id.text());
    lines.push_back("   recorded: " + joined(recordingDetails(item, timeZoneID, listTagLimit), separator));
    if (!item.speakers.empty()) {
        std::vector<std::string> labels;
        labels.reserve(item.speakers.size());
        for (const MCPSpeaker& speaker : item.speakers) labels.push_back(SpeakerLabelText::listLabel(speaker));
        lines.push_back("   speakers: " + joined(labels, separator));
    }
    if (item.generated) {
        // An overview without a preview drops the whole line, the out-of-date mark included.
        if (const auto preview = summaryPreview(item.generated->overview)) {
            lines.push_back(std::string("   summary") + (item.generated->outOfDate ? " (out of date)" : "") + ": " +
                            *preview);
        }
    }
    // A snippet is shown only for a search with terms; otherwise it is ignored.
    if (!arguments.terms.empty() && item.snippet) {
        const MCPSnippet& snippet = *item.snippet;
        std::string line = "   match: [" + offsetText(item.duration >= 3600, snippet.start) + "] ";
        if (snippet.speaker) line += singleLine(*snippet.speaker) + ": ";
        lines.push_back(line + "\"" + singleLine(snippet.text) + "\"");
    }
}

}  // namespace

std::string listRecordingsText(const std::vector<MCPRecordingSummary>& items, std::int64_t total,
                               const std::optional<std::vector<std::string>>& knownTags,
                               const ListArguments& arguments, std::string_view timeZoneID) {
    // knownTags being set together with a tag is the sign that the tag does not exist. This has to
    // come before the total is tested, or the plain "no match" answer would hide the list of tags.
    if (knownTags && arguments.tag) return unknownTagText(*arguments.tag, *knownTags);
    if (total < 1) return "No finished recordings match.";
    // Recordings match but the page is empty, as with a cursor at offset 40 when only 35 match.
    if (items.empty()) {
        return "No recordings at this cursor; " + std::to_string(total) +
               " match in all. Call list_recordings without a cursor to start again.";
    }
    const std::int64_t offset = arguments.offset;
    const auto count = static_cast<std::int64_t>(items.size());
    std::string header = std::to_string(total) + (total == 1 ? " recording" : " recordings");
    if (arguments.tag) header += " with the tag " + quotedName(*arguments.tag);
    // The offset counts from 0 and the shown positions from 1: offset 20 with 10 items of 45 reads
    // "45 recordings (21–30 shown)", and a single item at offset 44 reads "(45 shown)".
    header += " (" + std::to_string(offset + 1);
    if (count != 1) header += "\u2013" + std::to_string(offset + count);
    header += " shown). Times are in the user's time zone.";

    std::vector<std::string> lines{std::move(header)};
    for (std::int64_t i = 0; i < count; ++i) {
        appendItem(lines, items[static_cast<std::size_t>(i)], offset + i + 1, arguments, timeZoneID);
    }
    // The cursor advances by the items received, so a short page skips nothing. Offset 20 with 10
    // items of 45 gives o30, and the next page starts at number 31; offset 40 with 5 items reaches
    // 45 and gives no cursor.
    if (offset + count < total) {
        lines.emplace_back();
        lines.push_back("next_cursor: o" + std::to_string(offset + count) +
                        " (call list_recordings again with this cursor)");
    }
    return joined(lines, "\n");
}

std::string unknownTagText(std::string_view tag, const std::vector<std::string>& knownTags) {
    std::string out = "No tag is called " + quotedName(tag) + ", so no recordings match.";
    if (knownTags.empty()) return out + " There are no tags yet.";
    out += " The tags are: " + listedTags(knownTags, knownTagLimit);
    // With 53 known tags, 50 are listed, followed by "and 3 more".
    if (knownTags.size() > knownTagLimit) out += " and " + std::to_string(knownTags.size() - knownTagLimit) + " more";
    return out + ".";
}

// The date and the length are always present; the other parts appear only when the recording has
// them. The parts come back unjoined, so the caller picks the separator.
std::vector<std::string> recordingDetails(const MCPRecordingSummary& summary, std::string_view timeZoneID,
                                          std::size_t tagLimit) {
    std::vector<std::string> parts;
    parts.push_back(isoDateText(summary.createdAt, timeZoneID));
    parts.push_back("length " + core::DisplayFormat::duration(summary.duration));
    if (summary.sharedBy) {
        parts.push_back("shared by " + cutCharacters(singleLine(*summary.sharedBy), nameCut) +
                        (summary.summaryOnly ? " (summary only)" : ""));
    }
    // Device and language names come from the recording like every other text: kept on one line.
    if (summary.device) parts.push_back("on " + singleLine(*summary.device));
    if (auto tags = tagsText(summary.tags, tagLimit)) parts.push_back(std::move(*tags));
    if (summary.language) parts.push_back("language: " + singleLine(*summary.language));
    return parts;
}

std::optional<std::string> tagsText(const std::vector<std::string>& tags, std::size_t limit) {
    if (tags.empty()) return std::nullopt;
    std::string out = "tags: " + listedTags(tags, limit);
    // With 23 tags and a limit of 20 the text ends in "(+3 more)".
    if (tags.size() > limit) out += " (+" + std::to_string(tags.size() - limit) + " more)";
    return out;
}

std::optional<std::string> summaryPreview(const std::optional<std::string>& overview) {
    if (!overview) return std::nullopt;
    std::string text = collapsed(*overview);
    if (text.empty()) return std::nullopt;
    // Counted in graphemes, so a cut never splits an emoji or an accented letter. A text of 240
    // stays whole; one of 241 keeps its first 239, leaving room for the ellipsis.
    if (platform::graphemeCount(text) > previewLength) {
        return std::string(platform::graphemePrefix(text, previewLength - 1)) + std::string(ellipsis);
    }
    return text;
}

}  // namespace voxwell::mcp
