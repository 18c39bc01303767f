// One stretch of speech by one speaker, identified by its id.
// A plain value: any thread may use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VoxwellCore/transcript/TimeRange.h"
#include "VoxwellCore/transcript/TimedWord.h"
#include "platform/Uuid.h"

namespace voxwell::core {

struct Turn {
    platform::Uuid id;
    std::optional<std::string> speakerKey;
    /// Set afterwards to give the turn to another speaker; wins over speakerKey when present.
    std::optional<std::string> speakerKeyOverride;
    TimeRange range;
    std::vector<TimedWord> words;
    bool hasOverlap = false;

    /// The override when present (even when empty), else speakerKey.
    const std::optional<std::string>& effectiveSpeakerKey() const {
        return speakerKeyOverride ? speakerKeyOverride : speakerKey;
    }

    /// The words' texts joined by one space, as they are.
    std::string text() const;

    /// The largest ordinal stableID accepts: the twelve hexadecimal digits of the id's last group.
    static constexpr std::int64_t maxStableOrdinal = (std::int64_t{1} << 48) - 1;

    /// The id of the turn at this position: 00000000-0000-4000-8000-<ordinal, 12 hex digits>,
    /// the same on every run and machine. Throws std::out_of_range outside 0 ... maxStableOrdinal,
    /// where no such id exists.
    static platform::Uuid stableID(std::int64_t ordinal);

    /// Texts compare as canonically equivalent Unicode.
    friend bool operator==(const Turn& a, const Turn& b);
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::Turn> {
    std::size_t operator()(const voxwell::core::Turn& turn) const noexcept;
};
