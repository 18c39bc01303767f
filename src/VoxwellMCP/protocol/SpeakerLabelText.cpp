/*
 * Turns one speaker record into the texts that name it, each chosen by a switch on how the name
 * was decided. Every name or guess taken from the record goes through singleLine first, so a line
 * break inside a name cannot split an entry, a transcript line or the legend. For a suggested name
 * the ordinal stands in as the label, and the guess appears only in wording that marks it as one.
 */
#include "VoxwellMCP/protocol/SpeakerLabelText.h"

#include "VoxwellMCP/protocol/ToolText.h"

#include <algorithm>

namespace voxwell::mcp::SpeakerLabelText {

namespace {

std::string ordinalLabel(const MCPSpeaker& speaker) { return "Speaker " + std::to_string(speaker.ordinal); }

// A missing namer means the user, so the text reads "named by the user" rather than leaving a gap.
std::string whoNamed(const MCPSpeaker& speaker) {
    return speaker.namedBy ? singleLine(*speaker.namedBy) : std::string("the user");
}

}  // namespace

std::string listLabel(const MCPSpeaker& speaker) {
    const std::string name = singleLine(speaker.name);
    const std::string user = speaker.isUser ? "the user, " : "";
    switch (speaker.status) {
        case MCPNameStatus::named: return name + " [" + user + "named]";
        case MCPNameStatus::autoLabelled: return name + " [" + user + "recognised automatically, not confirmed]";
        case MCPNameStatus::suggested: {
            std::string out = ordinalLabel(speaker) + " [unnamed";
            if (speaker.suggestedName) out += ", Voxwell guesses " + singleLine(*speaker.suggestedName);
            return out + "]";
        }
        case MCPNameStatus::unnamed: return name + " [unnamed]";
    }
    // Reached only when the status holds a value outside the four cases; the bare name then claims
    // nothing about how it was decided.
    return name;
}

// Gives the same words that open the speaker's legend line, "Sam (auto)" or "Speaker 2" in both,
// so a reader can match a line to its legend entry. Change the two together.
std::string turnLabel(const MCPSpeaker& speaker) {
    switch (speaker.status) {
        case MCPNameStatus::named: return singleLine(speaker.name);
        case MCPNameStatus::autoLabelled: return singleLine(speaker.name) + " (auto)";
        case MCPNameStatus::suggested: return ordinalLabel(speaker);
        case MCPNameStatus::unnamed: return singleLine(speaker.name);
    }
    return singleLine(speaker.name);
}

std::string legendLine(const MCPSpeaker& speaker) {
    const std::string name = singleLine(speaker.name);
    switch (speaker.status) {
        case MCPNameStatus::named:
            // For the user's own voice namedBy is not consulted.
            return "- " + name + ": " + (speaker.isUser ? "the user; named by the user" : "named by " + whoNamed(speaker));
        case MCPNameStatus::autoLabelled:
            return "- " + name + " (auto): " +
                   (speaker.isUser ? "the user; recognised automatically by voice; not confirmed"
                                   : "recognised automatically by voice; not confirmed by " + whoNamed(speaker));
        case MCPNameStatus::suggested: {
            std::string out = "- " + ordinalLabel(speaker) + ": unnamed";
            if (speaker.suggestedName) out += "; Voxwell's guess is " + singleLine(*speaker.suggestedName) + ", not confirmed";
            return out;
        }
        case MCPNameStatus::unnamed: return "- " + name + ": unnamed";
    }
    return "- " + name;
}

std::vector<MCPSpeaker> legendOrder(std::vector<MCPSpeaker> speakers) {
    std::stable_sort(speakers.begin(), speakers.end(),
                     [](const MCPSpeaker& a, const MCPSpeaker& b) { return a.ordinal < b.ordinal; });
    return speakers;
}

}  // namespace voxwell::mcp::SpeakerLabelText
