#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "VoiceFixtures.h"
#include "VoxwellCore/voices/SampleCurator.h"

namespace voxwell::core {
namespace {

using namespace testing;
using platform::Uuid;

constexpr std::size_t dim = 40;

// c on a group's axis, the rest on the sample's own axis: two samples of one group are c × c'
// alike, samples of different groups 0.
VoiceVector member(float c, std::size_t groupAxis, std::size_t ownAxis) { return twoAxes(c, groupAxis, ownAxis, dim); }
VoiceVector basis(std::size_t axis) { return axisVector(axis, dim); }

CuratedSample sample(unsigned id, VoiceVector vector, SampleOrigin origin = SampleOrigin::confirmed,
                     double addedAt = 0, double seconds = 20) {
    return CuratedSample{idNumber(id), std::move(vector), origin, {addedAt}, seconds};
}
std::vector<Uuid> ids(std::initializer_list<unsigned> numbers) {
    std::vector<Uuid> out;
    for (unsigned n : numbers) out.push_back(idNumber(n));
    return out;
}
std::vector<Uuid> idsOf(const std::vector<CuratedSample>& samples) {
    std::vector<Uuid> out;
    for (const auto& s : samples) out.push_back(s.id);
    return out;
}

MatchPolicy capped(std::int64_t cap, bool groups = true) {
    MatchPolicy policy;
    policy.maxSamplesPerProfile = cap;
    policy.groupScoring = groups;
    return policy;
}

// Eviction as insert sets it up, without a new sample: the list's own groups, representatives shielded.
SampleCurator::Eviction evict(const std::vector<CuratedSample>& all, const MatchPolicy& policy,
                              std::set<Uuid> protectedIDs = {}) {
    const auto groups = SampleCurator::groupsOf(all, policy);
    auto shielded = SampleCurator::representatives(groups, all, policy);
    shielded.insert(protectedIDs.begin(), protectedIDs.end());
    return SampleCurator::evictGrouped(all, groups, shielded, protectedIDs, policy);
}

TEST(GroupedEviction, CapPhaseOrder) {
    const auto automatic = SampleOrigin::strongMatch;
    const struct {
        const char* name;
        std::vector<CuratedSample> all;
        std::int64_t cap;
        std::vector<Uuid> evicted;
    } cases[] = {
        // All automatic (no representatives): the victim comes from the group of five. Within it
        // the linkages to the rest are equal (0.81), so the oldest goes.
        {"the larger group first",
         {sample(1, member(0.9f, 0, 10), automatic, 5), sample(2, member(0.9f, 0, 11), automatic, 4),
          sample(3, member(0.9f, 0, 12), automatic, 3), sample(4, member(0.9f, 0, 13), automatic, 2),
          sample(5, member(0.9f, 0, 14), automatic, 6), sample(6, basis(1), automatic, 1)},
         5, ids({4})},
        // The automatic singleton goes before any trusted member of a group of six.
        {"class before size",
         {sample(1, member(0.9f, 0, 10)), sample(2, member(0.9f, 0, 11)), sample(3, member(0.9f, 0, 12)),
          sample(4, member(0.9f, 0, 13)), sample(5, member(0.9f, 0, 14)), sample(6, member(0.9f, 0, 15)),
          sample(7, basis(1), automatic)},
         6, ids({7})},
        // Two automatic pairs: the group with the smaller key (its earliest member's id) first.
        {"equal sizes: the smaller key",
         {sample(9, member(0.9f, 0, 10), automatic, 1), sample(3, member(0.9f, 0, 11), automatic, 2),
          sample(2, member(0.9f, 1, 12), automatic, 1), sample(8, member(0.9f, 1, 13), automatic, 2)},
         3, ids({2})},
        // In one group the member most like the rest goes first: 0.95 is nearer to the others.
        {"the most redundant member",
         {sample(1, member(0.85f, 0, 10), automatic, 1), sample(2, member(0.95f, 0, 11), automatic, 9),
          sample(3, member(0.85f, 0, 12), automatic, 2)},
         2, ids({2})},
        // Equal linkage: fewer milliseconds, then the smaller id.
        {"equal linkage: the older, then the smaller id",
         {sample(5, member(0.9f, 0, 10), automatic, 2), sample(4, member(0.9f, 0, 11), automatic, 1),
          sample(3, member(0.9f, 0, 12), automatic, 1)},
         1, ids({3, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evict(c.all, capped(c.cap)).evicted, c.evicted);
    }
}

TEST(GroupedEviction, CeilingPhase) {
    // 22 trusted samples on axes of their own, except 1 and 2, which are 0.5 alike (below the join
    // level: singletons still). Every sample represents its group.
    std::vector<CuratedSample> all;
    all.push_back(sample(1, basis(0), SampleOrigin::named, 30));
    all.push_back(sample(2, member(0.5f, 0, 1), SampleOrigin::confirmed, 20));
    for (unsigned k = 3; k <= 22; ++k) all.push_back(sample(k, basis(k), SampleOrigin::confirmed, 100 - k));
    const auto fifteen = std::vector<CuratedSample>(all.begin(), all.begin() + 15);
    EXPECT_TRUE(evict(fifteen, MatchPolicy{}).evicted.empty());
    // The nearer of the nearest pair, the older (2, added at 20); then every group is 0 from the
    // others, and the oldest of all goes (1, added at 30).
    const auto result = evict(all, MatchPolicy{});
    EXPECT_EQ(result.evicted, ids({2, 1}));
    EXPECT_EQ(result.keep.size(), 20u);
    // A protected sample is never taken: 2 stays, 1 is the other of the pair; then the oldest but
    // 2 (22, added at 78).
    EXPECT_EQ(evict(all, MatchPolicy{}, {idNumber(2)}).evicted, ids({1, 22}));
    // A cap of 25 makes the ceiling 25.
    EXPECT_TRUE(evict(all, capped(25)).evicted.empty());
}

TEST(GroupedEviction, GroupsPerDimensionAndSamplesWithoutGroup) {
    // Two samples of 8 values, alike, and two of 40: grouped per dimension; 8-value groups are
    // never "near" a 40-value one.
    std::vector<float> small(8, 0.0f);
    small[0] = 1;
    const auto a = exact(small);
    small[0] = 0.99f;
    small[1] = std::sqrt(1 - 0.99f * 0.99f);
    const auto b = exact(small);
    const std::vector<CuratedSample> all = {sample(1, a, SampleOrigin::strongMatch, 1),
                                            sample(2, basis(0), SampleOrigin::strongMatch, 2),
                                            sample(3, b, SampleOrigin::strongMatch, 3),
                                            sample(4, basis(1), SampleOrigin::strongMatch, 4)};
    const auto groups = SampleCurator::groupsOf(all, MatchPolicy{});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].memberIDs, ids({1, 3}));  // 8 values come first
    EXPECT_TRUE(SampleCurator::representatives(groups, all, MatchPolicy{}).empty());
    // Passing no groups: every sample is its own group of one.
    const auto alone = SampleCurator::evictGrouped(all, {}, {}, {}, capped(3));
    EXPECT_EQ(alone.evicted, ids({1}));
}

TEST(SampleCurator, DuplicatesAreRefused) {
    const MatchPolicy policy;
    const std::vector<CuratedSample> existing = {sample(1, basis(0))};
    const float limit = fromBits(0x3F73328B);  // 0.95 + (-1e-5) in float
    const struct {
        const char* name;
        VoiceVector vector;
        bool added;
    } cases[] = {
        {"0.96", member(0.96f, 0, 5), false},
        {"at the limit", member(limit, 0, 5), false},
        {"a step below", member(std::nextafter(limit, 0.0f), 0, 5), true},
        {"another dimension", exact({1, 0}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SampleCurator::insert(sample(2, c.vector), existing, policy);
        EXPECT_EQ(result.added, c.added);
        EXPECT_EQ(result.keep.size(), c.added ? 2u : 1u);
        EXPECT_TRUE(result.evicted.empty());
    }
}

TEST(SampleCurator, EvictionByRedundancy) {
    const auto off = capped(12, false);
    // A named sample and 11 strongMatch samples; 5 is the most like the others.
    std::vector<CuratedSample> existing = {sample(1, basis(0), SampleOrigin::named, 1)};
    for (unsigned k = 2; k <= 12; ++k) {
        const float c = k == 5 ? 0.6f : 0.3f;
        existing.push_back(sample(k, member(c, 1, k + 10), SampleOrigin::strongMatch, k));
    }
    const auto result = SampleCurator::insert(sample(13, basis(2), SampleOrigin::confirmed, 50), existing, off);
    EXPECT_TRUE(result.added);
    EXPECT_EQ(result.evicted, ids({5}));
    EXPECT_EQ(result.keep.size(), 12u);

    // A trusted confirmed sample goes only when nothing of a lower class is left.
    const std::vector<CuratedSample> trusted = {sample(1, basis(0), SampleOrigin::named, 1),
                                                sample(2, basis(3), SampleOrigin::confirmed, 2),
                                                sample(3, basis(4), SampleOrigin::confirmed, 3, 6)};
    EXPECT_EQ(SampleCurator::insert(sample(4, basis(5)), trusted, capped(3, false)).evicted, ids({3}));

    // Near ties (within 1e-5): the older, then the smaller id.
    const std::vector<CuratedSample> tie = {sample(7, basis(0), SampleOrigin::strongMatch, 5),
                                            sample(6, basis(1), SampleOrigin::strongMatch, 5),
                                            sample(8, basis(2), SampleOrigin::strongMatch, 4)};
    EXPECT_EQ(SampleCurator::insert(sample(9, basis(3)), tie, capped(3, false)).evicted, ids({8}));
    EXPECT_EQ(SampleCurator::insert(sample(9, basis(3)), tie, capped(2, false)).evicted, ids({8, 6}));

    // A negative cap counts as 0: all but the new and the naming sample go.
    const auto emptied = SampleCurator::insert(sample(13, basis(2)), existing, capped(-3, false));
    EXPECT_EQ(idsOf(emptied.keep), ids({1, 13}));
    EXPECT_EQ(emptied.evicted.size(), 11u);
    EXPECT_EQ(SampleCurator::redundancy(existing[0], std::vector{existing[0]}), 0.0f);
}

TEST(SampleCurator, Negatives) {
    MatchPolicy policy;
    const auto negative = [](unsigned id, VoiceVector v, double at, std::optional<Uuid> source) {
        return CuratedNegative{idNumber(id), std::move(v), {at}, source};
    };
    const std::vector<CuratedNegative> one = {negative(1, basis(0), 10, idNumber(50))};
    EXPECT_FALSE(SampleCurator::insertNegative(negative(2, basis(1), 11, idNumber(50)), one, policy).added);
    EXPECT_TRUE(SampleCurator::insertNegative(negative(2, basis(1), 11, std::nullopt), one, policy).added);
    EXPECT_FALSE(SampleCurator::insertNegative(negative(2, basis(0), 11, std::nullopt), one, policy).added);

    std::vector<CuratedNegative> eight;
    for (unsigned k = 1; k <= 8; ++k) eight.push_back(negative(k, basis(k), 100 + k, std::nullopt));
    // The 9th evicts the oldest kept one, not itself, though it is the oldest of all.
    const auto result = SampleCurator::insertNegative(negative(9, basis(20), 1, std::nullopt), eight, policy);
    EXPECT_TRUE(result.added);
    EXPECT_EQ(result.evicted, ids({1}));
    EXPECT_EQ(result.keep.back().id, idNumber(9));
    policy.maxNegativesPerProfile = -1;
    EXPECT_EQ(SampleCurator::insertNegative(negative(9, basis(20), 1, std::nullopt), eight, policy).keep.size(), 1u);
}

TEST(SampleCurator, Merging) {
    // Group scoring off: 12 existing, three incoming, one of which repeats an existing sample.
    std::vector<CuratedSample> existing = {sample(1, basis(0), SampleOrigin::named, 1)};
    for (unsigned k = 2; k <= 11; ++k) existing.push_back(sample(k, basis(k), SampleOrigin::confirmed, k));
    const std::vector<CuratedSample> incoming = {sample(33, basis(25), SampleOrigin::merged, 90),
                                                 sample(32, member(0.99f, 2, 30), SampleOrigin::merged, 80),
                                                 sample(31, basis(24), SampleOrigin::merged, 70)};
    const auto merged = SampleCurator::insertMany(incoming, existing, capped(12, false));
    // 31 is added first, then 32 is a duplicate of 2, then 33 pushes out the automatic 31.
    EXPECT_EQ(merged.addedIDs, ids({33}));
    EXPECT_EQ(merged.skippedIDs, ids({31, 32}));  // in addedAt order
    EXPECT_TRUE(merged.evicted.empty());
    EXPECT_EQ(merged.keep.size(), 12u);

    // Group scoring on, within the cap: nothing goes.
    const auto within = SampleCurator::insertMany(incoming, existing, capped(15));
    EXPECT_EQ(within.addedIDs, ids({31, 33}));
    EXPECT_EQ(within.skippedIDs, ids({32}));
    // Two incoming samples that repeat each other: the earlier is taken.
    const std::vector<CuratedSample> twins = {sample(41, basis(30), SampleOrigin::merged, 5),
                                              sample(40, basis(30), SampleOrigin::merged, 5)};
    const auto twinMerge = SampleCurator::insertMany(twins, existing, capped(15));
    EXPECT_EQ(twinMerge.addedIDs, ids({40}));
    EXPECT_EQ(twinMerge.skippedIDs, ids({41}));
}

// Random profiles, groups on and off: every existing id ends in exactly one of keep and evicted,
// every incoming one in keep or skipped; insert never evicts the new or the naming sample; kept
// samples stay in list order.
TEST(SampleCurator, PropertiesOverRandomProfiles) {
    std::mt19937 random(109);
    std::normal_distribution<float> normal;
    const SampleOrigin origins[] = {SampleOrigin::named, SampleOrigin::confirmed, SampleOrigin::strongMatch,
                                    SampleOrigin::merged, SampleOrigin::addedFromRecording};
    unsigned nextID = 1;
    const auto randomSample = [&](const std::vector<std::vector<float>>& voices) {
        const auto& voice = voices[random() % voices.size()];
        std::vector<float> values(16);
        for (std::size_t i = 0; i < 16; ++i) values[i] = voice[i] + 0.5f * normal(random);
        return CuratedSample{idNumber(nextID++), unit(values), origins[random() % 5],
                             {static_cast<double>(random() % 50)}, static_cast<double>(random() % 20)};
    };
    const auto isOrdered = [](const std::vector<CuratedSample>& keep, const std::vector<CuratedSample>& order) {
        std::size_t at = 0;
        for (const auto& k : keep) {
            while (at < order.size() && order[at].id != k.id) ++at;
            if (at == order.size()) return false;
        }
        return true;
    };
    for (int round = 0; round < 60; ++round) {
        std::vector<std::vector<float>> voices(3, std::vector<float>(16));
        for (auto& v : voices) {
            for (float& x : v) x = normal(random);
        }
        MatchPolicy policy;
        policy.groupScoring = round % 2 == 0;
        policy.maxSamplesPerProfile = static_cast<std::int64_t>(random() % 8) - 1;
        policy.sampleCeilingPerChannel = static_cast<std::int64_t>(random() % 12);
        std::vector<CuratedSample> existing;
        for (unsigned n = random() % 14; n > 0; --n) existing.push_back(randomSample(voices));
        std::vector<CuratedSample> incoming;
        for (unsigned n = random() % 6; n > 0; --n) incoming.push_back(randomSample(voices));

        const auto newOne = randomSample(voices);
        const auto inserted = SampleCurator::insert(newOne, existing, policy);
        std::multiset<Uuid> seen;
        for (const auto& s : inserted.keep) seen.insert(s.id);
        for (const auto& id : inserted.evicted) seen.insert(id);
        for (const auto& s : existing) EXPECT_EQ(seen.count(s.id), 1u);
        const bool kept = std::any_of(inserted.keep.begin(), inserted.keep.end(),
                                      [&](const CuratedSample& s) { return s.id == newOne.id; });
        EXPECT_EQ(kept, inserted.added);
        EXPECT_EQ(std::count(inserted.evicted.begin(), inserted.evicted.end(), newOne.id), 0);
        if (const auto named = SampleCurator::oldestNamedID(existing)) {
            EXPECT_EQ(std::count(inserted.evicted.begin(), inserted.evicted.end(), *named), 0);
        }
        auto order = existing;
        order.push_back(newOne);
        EXPECT_TRUE(isOrdered(inserted.keep, order));

        const auto merged = SampleCurator::insertMany(incoming, existing, policy);
        std::multiset<Uuid> places;
        for (const auto& s : merged.keep) places.insert(s.id);
        for (const auto& id : merged.evicted) places.insert(id);
        for (const auto& s : existing) EXPECT_EQ(places.count(s.id), 1u);
        for (const auto& s : incoming) {
            const bool inKeep = std::count(merged.addedIDs.begin(), merged.addedIDs.end(), s.id) == 1;
            const bool skipped = std::count(merged.skippedIDs.begin(), merged.skippedIDs.end(), s.id) == 1;
            EXPECT_NE(inKeep, skipped);
            EXPECT_EQ(inKeep, places.count(s.id) == 1);
        }
    }
}

}  // namespace
}  // namespace voxwell::core
