/*
 * Joins a turn's words, compares and hashes turns, and makes repeatable ids from positions.
 */
#include "VoxwellCore/transcript/Turn.h"

#include <cstdio>
#include <stdexcept>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

std::string Turn::text() const {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        out += words[i].text;
    }
    return out;
}

bool operator==(const Turn& a, const Turn& b) {
    // The id, range and flag come first, so the word lists are walked only when those agree.
    return a.id == b.id && a.range == b.range && a.hasOverlap == b.hasOverlap && a.words == b.words &&
           sameOptionalText(a.speakerKey, b.speakerKey) &&
           sameOptionalText(a.speakerKeyOverride, b.speakerKeyOverride);
}

platform::Uuid Turn::stableID(std::int64_t ordinal) {
    // The upper bound keeps the number within twelve hex digits; a larger one would lengthen the
    // last group and break the UUID form.
    if (ordinal < 0 || ordinal > maxStableOrdinal) {
        throw std::out_of_range("Turn::stableID: ordinal outside 0 ... 2^48 - 1");
    }
    // The fixed prefix marks a version 4 UUID of the standard variant.
    char text[40];
    // Ordinal 255 ends in 0000000000FF. The text takes 36 characters and a terminator, so it fits
    // the buffer.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llX",
                  static_cast<unsigned long long>(ordinal));
    return *platform::Uuid::parse(text);
}

}  // namespace voxwell::core

std::size_t std::hash<voxwell::core::Turn>::operator()(const voxwell::core::Turn& turn) const noexcept {
    using voxwell::core::hashCombine;
    // Only fields that operator== compares may go in here, since equal turns must give equal
    // hashes.
    std::size_t seed = std::hash<voxwell::platform::Uuid>{}(turn.id);
    hashCombine(seed, voxwell::core::hashOptionalText(turn.speakerKey));
    hashCombine(seed, voxwell::core::hashOptionalText(turn.speakerKeyOverride));
    hashCombine(seed, std::hash<voxwell::core::TimeRange>{}(turn.range));
    hashCombine(seed, turn.words.size());
    for (const auto& word : turn.words) hashCombine(seed, std::hash<voxwell::core::TimedWord>{}(word));
    hashCombine(seed, std::hash<bool>{}(turn.hasOverlap));
    return seed;
}
