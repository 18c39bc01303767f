// Turn building: gives every recognised word a speaker from the speaker segments, smooths away
// one-word flickers, marks words spoken over someone else and cuts the words into turns; without
// speakers it cuts paragraphs. Pure functions over values: any thread may call them at any time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/transcript/AlignmentConfig.h"
#include "VoxwellCore/transcript/SegmentIndex.h"
#include "VoxwellCore/transcript/SpeakerSegment.h"
#include "VoxwellCore/transcript/TimedWord.h"
#include "VoxwellCore/transcript/Turn.h"

namespace voxwell::core::TurnBuilder {

/// The turns of a recording, in time order, with ids Turn::stableID(0), (1), ...; every word's
/// isOverlap is recomputed. No segments give speakerless turns cut by pauses only.
std::vector<Turn> build(const std::vector<TimedWord>& words, const std::vector<SpeakerSegment>& segments,
                        const AlignmentConfig& config = AlignmentConfig::defaultConfig());

/// Speakerless paragraphs, cut at long pauses and, once long, at sentence ends.
std::vector<Turn> paragraphs(const std::vector<TimedWord>& words,
                             const AlignmentConfig& config = AlignmentConfig::defaultConfig());

/// True when the text ends a sentence with ".", "?", "!" or "…", closing quotes, brackets and
/// whitespace after it allowed.
bool endsSentence(std::string_view text);

// The steps of build, exposed for their tests.

/// The words by start, then end, then input position; an ordered list comes back untouched.
std::vector<TimedWord> sortedWords(std::vector<TimedWord> words);

/// The speaker of a word spanning [a, b): the one covering most of it (ties by the midpoint, then
/// natural order), else the one holding its midpoint, else the nearest within `tolerance`.
std::optional<SpeakerIndex> pickSpeaker(const SegmentIndex& index, double a, double b, double tolerance,
                                        SpeakerOverlapScratch& scratch);

/// Gives short runs of one speaker between two runs of another speaker to that other speaker.
void smoothIslands(std::vector<std::optional<SpeakerIndex>>& speakers, const std::vector<TimedWord>& words,
                   const AlignmentConfig& config);

/// Cuts words (at least one) into turns at speaker changes and at pauses of sameSpeakerGapSplit.
std::vector<Turn> groupTurns(std::vector<TimedWord> words, const std::vector<std::optional<SpeakerIndex>>& speakers,
                             const std::vector<std::string>& speakerKeys, const AlignmentConfig& config);

Turn makeTurn(std::int64_t ordinal, std::optional<std::string> key, std::vector<TimedWord> words);

}  // namespace voxwell::core::TurnBuilder
