// Clean speech of one speaker: the stretches where only that speaker talks (trimmed, long enough),
// the ones a voice vector is computed from, speaking time, and short listen clips of the speaker.
// Pure functions over values: any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/transcript/AlignmentConfig.h"
#include "VoxwellCore/transcript/SpeakerSegment.h"
#include "VoxwellCore/transcript/TimeRange.h"
#include "VoxwellCore/transcript/Turn.h"
#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core::CleanSpeech {

/// A stretch the app plays so that the user can hear who a speaker is, with the words in it.
struct ListenClip {
    TimeRange range;
    std::string text;

    /// The texts compare as canonically equivalent.
    friend bool operator==(const ListenClip& a, const ListenClip& b) {
        return a.range == b.range && sameText(a.text, b.text);
    }
};

/// The speaker's own speech minus everybody else's, each piece trimmed by spanEdgeTrim at both
/// ends and kept when at least minCleanSpan long; in time order.
std::vector<TimeRange> cleanSpans(std::string_view speakerKey, const std::vector<SpeakerSegment>& segments,
                                  const AlignmentConfig& config = AlignmentConfig::defaultConfig());

/// The longest spans until maxEmbedSeconds is reached (the last may pass it), in time order.
std::vector<TimeRange> embedSpans(const std::vector<TimeRange>& spans,
                                  const AlignmentConfig& config = AlignmentConfig::defaultConfig());

/// The length of the union of the speaker's segments; other speakers do not reduce it.
double speakingSeconds(std::string_view speakerKey, const std::vector<SpeakerSegment>& segments);

/// The sum of the spans' lengths, as given (not merged).
double totalSeconds(const std::vector<TimeRange>& spans);

/// Up to `limit` clips of the speaker's turns, turns without overlap first, longest first;
/// returned by start time.
std::vector<ListenClip> listenClips(std::string_view speakerKey, const std::vector<Turn>& turns,
                                    std::int64_t limit,
                                    const AlignmentConfig& config = AlignmentConfig::defaultConfig());

/// The clip of one turn: from its first clean word to the end of its first sentence, stretched
/// to listenClipMin and cut at listenClipMax.
std::optional<ListenClip> clipForTurn(const Turn& turn,
                                      const AlignmentConfig& config = AlignmentConfig::defaultConfig());

}  // namespace voxwell::core::CleanSpeech
