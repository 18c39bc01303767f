// The last stage of a run: the room left for a draft, the draft by the best road the model offers
// (guided, labelled text, or the notes themselves), its cleaning, and the title when it has none.

#include <algorithm>

#include "VoxwellCore/summaries/ActionGrouping.h"
#include "VoxwellCore/summaries/ChunkedSummariser.h"
#include "VoxwellCore/summaries/ChunkedSummariserRun.h"
#include "VoxwellCore/summaries/SummaryPrompts.h"
#include "VoxwellCore/summaries/SummaryText.h"
#include "VoxwellCore/summaries/SummaryTextParser.h"
#include "VoxwellCore/summaries/TitleCleaner.h"
#include "VoxwellCore/summaries/TokenBudget.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/Saturating.h"

namespace voxwell::core {

using platform::saturatingSubtract;

namespace {

// Names are compared by this key, made valid, folded and with whitespace collapsed, so small
// differences in writing do not hide a match.
std::string speakerKey(std::string_view name) {
    std::string storage;
    return SummaryText::collapsedWhitespace(SummaryText::folded(SummaryText::valid(name, storage)));
}

/// The first speaker whose key is the text's (edge marks trimmed); nothing for an empty key.
std::optional<std::string> matchingSpeaker(std::string_view text, const std::vector<std::string>& speakers) {
    const std::string key = speakerKey(SummaryTextParser::stripMarkup(text));
    if (key.empty()) return std::nullopt;
    // The first match wins when speakers share a key, and the result is the speaker's own spelling
    // rather than that of the text.
    for (const std::string& speaker : speakers) {
        if (speakerKey(speaker) == key) {
            std::string storage;
            return std::string(SummaryText::valid(speaker, storage));
        }
    }
    return std::nullopt;
}

bool saysNothing(std::string_view text) { return text.empty() || SummaryTextParser::isNothing(text); }

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) result += separator;
        result += texts[i];
    }
    return result;
}

// The fallback when no usable draft came back: the notes themselves become the overview, cut to
// notesOnlyLimit characters, with the other fields left at their defaults.
SummaryDraftValue notesOnlyDraft(const std::vector<std::string>& notes) {
    const std::string all = trimmedText(joined(notes, "\n"));
    const std::vector<std::string_view> characters = SummaryText::characters(all);
    std::string overview = all;
    if (characters.size() > static_cast<std::size_t>(ChunkedSummariser::notesOnlyLimit)) {
        // The cut must not split a character, so its byte length is taken from the end of the last
        // kept view: 1200 characters of two bytes each give 2400 bytes. The views point into the
        // full text, which must stay unchanged until then.
        const std::string_view last = characters[static_cast<std::size_t>(ChunkedSummariser::notesOnlyLimit) - 1];
        overview = all.substr(0, static_cast<std::size_t>(last.data() + last.size() - all.data()));
    }
    SummaryDraftValue draft;
    // Trimmed again because the cut can fall right after whitespace.
    draft.overview = trimmedText(overview);
    return draft;
}

}  // namespace

std::vector<std::string> ChunkedSummariser::distinctSpeakers(const SummaryInput& input) {
    std::vector<std::string> speakers;
    for (const Line& line : input.lines) {
        // sameText treats canonically equivalent names as one speaker, and the spelling seen first
        // is kept.
        const bool seen = std::any_of(speakers.begin(), speakers.end(),
                                      [&](const std::string& name) { return sameText(name, line.speaker); });
        if (!seen) speakers.push_back(line.speaker);
    }
    return speakers;
}

std::vector<std::string> ChunkedSummariser::keptLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        std::string entry = trimmedText(line);
        if (!saysNothing(entry)) kept.push_back(std::move(entry));
    }
    return kept;
}

// Cleans one group and settles who owns its items. A title that names a speaker is also the owner
// for items that end up without one.
ActionItemGroup ChunkedSummariser::cleanActionGroup(const ActionItemGroup& group,
                                                    const std::vector<std::string>& speakers) {
    std::optional<std::string> title;
    std::optional<std::string> defaultOwner;
    if (group.title) {
        title = trimmedText(*group.title);
        if (auto speaker = matchingSpeaker(*title, speakers)) {
            // The title is copied before the speaker is moved from; the other order would leave it
            // with a moved-from string.
            title = speaker;
            defaultOwner = std::move(speaker);
        }
    }

    std::vector<ActionItem> items;
    for (const ActionItem& item : group.items) {
        std::string text = trimmedText(item.text);
        if (saysNothing(text)) continue;
        std::string ownerStorage;
        const bool hasOwner =
            item.owner && !SummaryText::trimmedSpacesAndTabs(SummaryText::valid(*item.owner, ownerStorage)).empty();
        // A stated owner is kept when it matches a speaker, in that speaker's spelling, and
        // dropped otherwise. When the owner is missing or blank, resolveOwner works from the item
        // text instead.
        ActionItem cleaned = hasOwner ? ActionItem{std::move(text), matchingSpeaker(*item.owner, speakers)}
                                      : SummaryTextParser::resolveOwner(text, speakers);
        if (!cleaned.owner && defaultOwner) cleaned.owner = defaultOwner;
        items.push_back(std::move(cleaned));
    }

    // A title over fewer than two items is dropped, so this has to follow the filtering above. A
    // group titled with a speaker's name and left with one item loses the title, but the item
    // already has its owner.
    if (items.size() < 2 || (title && saysNothing(*title))) title.reset();
    return ActionItemGroup{std::move(title), std::move(items)};
}

// Applied to guided and labelled answers alike, so both follow the same cleaning rules before
// writeDraft tests them for emptiness.
SummaryDraftValue ChunkedSummariser::assembleDraft(const SummaryDraftValue& draft,
                                                   const std::vector<std::string>& speakers) {
    SummaryDraftValue clean;
    if (draft.title) clean.title = TitleCleaner::cleanTitle(*draft.title);
    clean.overview = trimmedText(draft.overview);

    std::vector<std::vector<std::string>> details;
    for (std::size_t i = 0; i < draft.keyPoints.size(); ++i) {
        std::string point = trimmedText(draft.keyPoints[i]);
        if (saysNothing(point)) continue;
        clean.keyPoints.push_back(std::move(point));
        // Looked up by the index in the uncleaned draft but stored beside the kept point: when the
        // second of three points is dropped, the details of the third move to index 1 with it.
        details.push_back(keptLines(draft.detailsForPoint(static_cast<std::int64_t>(i))));
    }
    if (std::any_of(details.begin(), details.end(), [](const auto& list) { return !list.empty(); })) {
        clean.keyPointDetails = std::move(details);
    }

    clean.decisions = keptLines(draft.decisions);

    std::vector<ActionItemGroup> groups;
    for (const ActionItemGroup& group : draft.actionItemGroups()) groups.push_back(cleanActionGroup(group, speakers));
    // Flattening follows the cleaning because that can empty a group or remove its title, which
    // changes what is dropped or merged.
    FlatActionItems flat = flattenActionGroups(groups);
    clean.actionItems = std::move(flat.items);
    if (flat.groups) clean.actionGroups = std::move(*flat.groups);
    return clean;
}

ChunkedSummariser::AnswerBudget ChunkedSummariser::answerBudget(const std::vector<std::string>& notes,
                                                                Run& run) const {
    const std::optional<std::string>& language = run.input.language;
    // The larger of the labelled and guided instructions is reserved, because writeDraft may try
    // the guided road and then the labelled one with the same allowance.
    std::int64_t instructions =
        instructionTokens(SummaryPrompts::labelledDraftInstructions(language, true, guidance_), run);
    const std::int64_t prompt = promptTokens(SummaryPrompts::draftPrompt(notes), run);
    if (run.info.supportsGuidedGeneration) {
        instructions = std::max(
            instructions, instructionTokens(SummaryPrompts::guidedDraftInstructions(language, false, guidance_), run));
    }
    const std::int64_t contextSize = run.info.contextSize;
    // With a context of 4096, instructions of 500, a prompt of 2900 and a margin of 400, the room
    // is 296, under the minimum of 300, so the answer is too long. Subtraction saturates, so
    // extreme counts cannot wrap round to a large room.
    const std::int64_t room = saturatingSubtract(
        saturatingSubtract(saturatingSubtract(contextSize, instructions), prompt), TokenBudget(contextSize, 0).margin());
    if (room < minimumDraftRoom) return {0, true};
    return {std::min(room, SummaryPrompts::draftAnswerTokens(contextSize)), false};
}

// Tries the roads from richest to plainest and returns the method that produced the draft. A
// refusal, an answer that does not parse or one that is empty after cleaning falls through to the
// notes, but a thrown failure still ends the run.
std::pair<SummaryDraftValue, ChunkedSummariser::Method> ChunkedSummariser::writeDraft(
    const std::vector<std::string>& notes, const std::vector<std::string>& speakers, std::int64_t allowance,
    Run& run) const {
    const std::string prompt = SummaryPrompts::draftPrompt(notes);
    if (run.info.supportsGuidedGeneration) {
        if (auto draft = guidedCall(run, prompt, allowance, speakers)) return {std::move(*draft), Method::structured};
    }
    CallOutcome outcome = call(run, CallKind::labelledDraft, prompt, allowance, false);
    // Points into the outcome, which has to outlive it. It stays null for a refusal, while the
    // kept part of a looped answer is parsed like ordinary text.
    const std::string* answer = nullptr;
    if (const auto* text = std::get_if<CallOutcome::Text>(&outcome.value)) answer = &text->text;
    if (const auto* looped = std::get_if<CallOutcome::Looped>(&outcome.value)) answer = &looped->kept;
    if (answer) {
        if (const auto parsed = SummaryTextParser::parseAnswer(*answer, speakers)) {
            SummaryDraftValue draft = assembleDraft(*parsed, speakers);
            if (!draft.isEmpty()) return {std::move(draft), Method::plainText};
        }
    }
    return {notesOnlyDraft(notes), Method::notesOnly};
}

// A missing title does not cost the finished draft: a refusal and most language errors leave it
// untitled. Errors from the gate or the wait are not caught here.
std::optional<std::string> ChunkedSummariser::writeTitle(const std::vector<std::string>& notes, Run& run) const {
    try {
        CallOutcome outcome = call(run, CallKind::title, SummaryPrompts::titlePrompt(notes),
                                   SummaryPrompts::titleAnswerTokens, false);
        if (const auto* text = std::get_if<CallOutcome::Text>(&outcome.value)) return TitleCleaner::cleanTitle(text->text);
        if (const auto* looped = std::get_if<CallOutcome::Looped>(&outcome.value)) {
            return TitleCleaner::cleanTitle(looped->kept);
        }
        return std::nullopt;
    } catch (const Stop&) {
        // Letting the stop through would make summarise report a decline although the draft is
        // already written.
        return std::nullopt;
    } catch (const LanguageError& error) {
        switch (error.kind()) {
            // These three concern the run or the model as a whole rather than this title, so they
            // reach the caller.
            case LanguageError::Kind::cancelled:
            case LanguageError::Kind::unavailable:
            case LanguageError::Kind::rateLimited: throw;
            default: return std::nullopt;
        }
    }
}

}  // namespace voxwell::core
