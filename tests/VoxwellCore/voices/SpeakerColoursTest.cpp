/*
 * Checks how speakers get colour slots from a palette of 12, of which a smaller first part is
 * handed out automatically. ColourAssigner gives out, swaps and proposes slots, and SpeakerColours
 * works out the slots shown when profiles and speakers compete. Both lean on the same two helpers,
 * the lowest free slot and a remainder that is never negative, so any 64-bit slot maps into the
 * palette.
 */
#include <gtest/gtest.h>

#include <limits>

#include "VoxwellCore/voices/ColourAssigner.h"
#include "VoxwellCore/voices/SpeakerColours.h"

namespace voxwell::core {
namespace {

constexpr auto most = std::numeric_limits<std::int64_t>::max();
// Subtracting 1 from this value overflows, which is undefined for signed integers, so an ordinal
// has to be reduced before the subtraction.
constexpr auto least = std::numeric_limits<std::int64_t>::min();

TEST(ColourAssigner, Assign) {
    const struct {
        const char* name;
        std::vector<ColourRequest> requests;
        // Automatic slots run from 0 to slotCount - 1, and with none every key gets 0, even one
        // with a profile slot. Profile slots are settled first and may lie beyond this range. The
        // other keys then take the lowest free slot by ordinal, then key; once all are taken they
        // wrap, so s7 gets (7 - 1) mod 6 = 0.
        std::int64_t slotCount;
        ColourAssignment expected;
    } cases[] = {
        {"no automatic slots", {{"a", 1, 4}, {"b", 2, std::nullopt}}, 0, {{"a", 0}, {"b", 0}}},
        {"a shared profile slot", {{"a", 1, 4}, {"b", 2, 4}}, 6, {{"a", 4}, {"b", 0}}},
        {"profile slots reduced", {{"a", 1, -1}, {"b", 2, 13}, {"c", 3, 9}}, 6, {{"a", 11}, {"b", 1}, {"c", 9}}},
        {"ordinals past the slots",
         {{"s1", 1, {}}, {"s2", 2, {}}, {"s3", 3, {}}, {"s4", 4, {}}, {"s5", 5, {}}, {"s6", 6, {}}, {"s7", 7, {}},
          {"s8", 8, {}}},
         6,
         {{"s1", 0}, {"s2", 1}, {"s3", 2}, {"s4", 3}, {"s5", 4}, {"s6", 5}, {"s7", 0}, {"s8", 1}}},
        {"colour order a, z, b", {{"b", 2, {}}, {"z", 1, {}}, {"a", 1, {}}}, 6, {{"a", 0}, {"z", 1}, {"b", 2}}},
        {"a repeated key keeps its first request", {{"a", 1, {}}, {"a", 2, 5}}, 6, {{"a", 0}}},
        // Every slot taken: the extreme ordinals and profile slots stay defined.
        {"extreme ordinals",
         {{"a", 1, {}}, {"b", 2, {}}, {"c", least, {}}, {"d", most, {}}, {"e", 0, least}, {"f", 3, most}},
         2,
         // e: least mod 12 = 4; f: most mod 12 = 7; c: (least - 1) mod 2 = 1; d: (most - 1) mod 2 = 0
         {{"e", 4}, {"f", 7}, {"c", 0}, {"a", 1}, {"b", 1}, {"d", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColourAssigner::assign(c.requests, c.slotCount, 12), c.expected);
    }
}

// The key x always gets the slot it asks for, reduced mod 12. A previous holder moves to a free
// automatic slot, which may be the one x just left, and shares with x if there is none.
TEST(ColourAssigner, Reassign) {
    const struct {
        const char* name;
        ColourAssignment current;
        std::int64_t slot;
        ColourAssignment expected;
    } cases[] = {
        {"the holder moves to a free slot", {{"x", 1}, {"y", 3}}, 3, {{"x", 3}, {"y", 0}}},
        {"all taken: the old slot of x",
         {{"x", 1}, {"y", 3}, {"a", 0}, {"b", 2}, {"c", 4}, {"d", 5}},
         3,
         {{"x", 3}, {"y", 1}, {"a", 0}, {"b", 2}, {"c", 4}, {"d", 5}}},
        {"all taken, x new: y stays", {{"y", 3}, {"a", 0}, {"b", 2}, {"c", 4}, {"d", 5}, {"e", 1}}, 3,
         {{"x", 3}, {"y", 3}, {"a", 0}, {"b", 2}, {"c", 4}, {"d", 5}, {"e", 1}}},
        {"15 is 3", {{"x", 0}}, 15, {{"x", 3}}},
        {"the least slot", {{"x", 0}}, least, {{"x", 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColourAssigner::reassign("x", c.slot, c.current, 6, 12), c.expected);
    }
    // With no automatic slots the wanted slot is stored as given, so 15 is not reduced to 3.
    EXPECT_EQ(ColourAssigner::reassign("x", 15, {{"x", 0}}, 0, 12), (ColourAssignment{{"x", 15}}));
}

TEST(ColourAssigner, SlotForNewProfile) {
    const struct {
        std::int64_t wanted;
        std::set<std::int64_t> used;
        std::int64_t slotCount;
        // A wanted slot is kept if it is in range and unused, otherwise the lowest free one is
        // taken. So 9 with six free slots gives 0, not 9 mod 6 = 3; the remainder counts only when
        // all are used. With no slots the wanted number comes back unchanged.
        std::int64_t slot;
    } cases[] = {
        {2, {0, 1}, 6, 2},
        {1, {0, 1}, 6, 2},
        {1, {0, 1, 2, 3, 4, 5}, 6, 1},
        {-1, {0, 1, 2, 3, 4, 5}, 6, 5},
        {9, {}, 6, 0},
        {9, {7, 8}, 0, 9},
        {least, {0, 1, 2, 3, 4, 5}, 6, 4},  // least mod 6
        {most, {0, 1, 2, 3, 4, 5}, 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(ColourAssigner::slotForNewProfile(c.wanted, c.used, c.slotCount), c.slot);
    }
}

TEST(SpeakerColours, DisplaySlots) {
    const struct {
        const char* name;
        // Each input holds key, ordinal, own slot and optional profile slot. Only a profile slot
        // displaces a speaker without one; equal own slots stay shared, and so do equal profile
        // slots, unlike in assign.
        std::vector<SpeakerColourInput> inputs;
        ColourAssignment expected;
    } cases[] = {
        {"own slot taken by a profile slot", {{"a", 1, 2, {}}, {"b", 2, 7, 2}}, {{"a", 0}, {"b", 2}}},
        {"one profile, two speakers", {{"a", 1, 0, 5}, {"b", 2, 1, 5}}, {{"a", 5}, {"b", 5}}},
        {"shared own slots stay shared", {{"a", 1, 3, {}}, {"b", 2, 15, {}}}, {{"a", 3}, {"b", 3}}},
        {"extreme slots wrap", {{"a", 1, least, {}}, {"b", 2, 0, most}}, {{"a", 4}, {"b", 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpeakerColours::displaySlots(c.inputs), c.expected);
    }
    // Every slot in use: the displaced speaker keeps its own slot.
    std::vector<SpeakerColourInput> full;
    // Twelve profile slots, 0 to 11, fill the palette, so z finds nothing free and keeps 14 mod 12
    // = 2.
    for (std::int64_t s = 0; s < 12; ++s) full.push_back({"p" + std::to_string(s + 10), s + 1, 0, s});
    full.push_back({"z", 99, 14, {}});
    EXPECT_EQ(SpeakerColours::displaySlots(full).at("z"), 2);
}

TEST(SpeakerColours, DisplaySlotAndFirstFree) {
    EXPECT_EQ(SpeakerColours::displaySlot(3, std::nullopt), 3);
    EXPECT_EQ(SpeakerColours::displaySlot(3, 14), 2);
    EXPECT_EQ(SpeakerColours::displaySlot(-1, std::nullopt), 11);
    EXPECT_EQ(SpeakerColours::displaySlot(least, std::nullopt), 4);
    EXPECT_EQ(firstFreeSlot({0, 2}, 3), 1);
    EXPECT_EQ(firstFreeSlot({0, 1, 2}, 3), std::nullopt);
    // A count of zero leaves no slot to offer, so the result is empty even though nothing is used.
    EXPECT_EQ(firstFreeSlot({}, 0), std::nullopt);
    // The % operator keeps the sign of the dividend: least % 12 is -8, and adding 12 gives 4.
    EXPECT_EQ(nonNegativeRemainder(least, 12), 4);
    EXPECT_EQ(nonNegativeRemainder(most, 12), 7);
}

}  // namespace
}  // namespace voxwell::core
