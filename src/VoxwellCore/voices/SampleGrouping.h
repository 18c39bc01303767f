// Splits stored voice samples into groups of like voices: samples of one channel are clustered
// by average linkage until no pair of clusters is as similar as the join threshold, compared in
// fixed point (q). Each group has a key, its members by age, a centroid and its members from most
// to least typical. Pure functions of their arguments: any thread, any number of calls at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VoxwellCore/voices/SampleGroupPolicy.h"
#include "VoxwellCore/voices/VoiceVector.h"
#include "platform/Unicode.h"
#include "platform/Uuid.h"

namespace voxwell::core::SampleGrouping {

/// One input sample.
struct Item {
    platform::Uuid id;
    VoiceVector vector;
    /// Items are clustered only with items of an equal channel text.
    std::string channel;
    /// Earlier items come first in member order.
    std::int64_t addedAtMillis = 0;

    friend bool operator==(const Item& a, const Item& b);
};

/// One group of like samples of one channel; its identity is its key.
struct Group {
    /// The id of the first member in member order.
    platform::Uuid key;
    std::string channel;
    /// Ascending addedAtMillis, ties by ascending id.
    std::vector<platform::Uuid> memberIDs;
    /// The normalised mean of the members.
    VoiceVector centroid;
    /// Every member once more, most typical first: descending quantised cosine to the centroid,
    /// ties by ascending id.
    std::vector<platform::Uuid> representativeIDs;

    friend bool operator==(const Group& a, const Group& b);
};

/// Ten thousand times x, rounded half away from zero: the one form in which similarities are
/// compared with thresholds. NaN gives 0 and a product beyond the int64 range the nearest end.
std::int64_t q(double x);

/// The groups of the items with exactly `dimension` values (others are left out), channel after
/// channel in ascending text order.
std::vector<Group> group(std::span<const Item> items, std::int64_t dimension, const SampleGroupPolicy& policy);

/// The mean cosine of every pair of one vector of a and one of b, summed ascending; nothing when
/// either list is empty or a vector's dimension differs from a[0]'s.
std::optional<double> averageLinkage(std::span<const VoiceVector> a, std::span<const VoiceVector> b);

// The steps of `group`; the curator's group-aware eviction uses CosineTable and clusterLinkage too.

/// The items of each channel, input order kept; canonically equivalent channels are one.
std::map<std::string, std::vector<Item>, platform::NFCLess> byChannel(std::span<const Item> items);

/// The groups of one channel's items (all of one dimension), in group order.
std::vector<Group> clusterChannel(const std::string& channel, std::vector<Item> items, float joinCosine);

/// Cosines of every pair of a channel's items (widened to double), item i against item j.
class CosineTable {
public:
    explicit CosineTable(std::span<const Item> items)
        : CosineTable(items.size(), [items](std::size_t i) -> const VoiceVector& { return items[i].vector; }) {}
    /// Over any `count` vectors, `vectorAt(i)` giving the i-th (group-aware eviction's samples).
    template <typename VectorAt>
    CosineTable(std::size_t count, VectorAt vectorAt) : count_(count), values_(count * count) {
        for (std::size_t i = 0; i < count_; ++i) {
            for (std::size_t j = i; j < count_; ++j) {
                const double c = static_cast<double>(VoiceVector::cosine(vectorAt(i), vectorAt(j)));
                values_[i * count_ + j] = c;
                values_[j * count_ + i] = c;
            }
        }
    }
    double at(std::size_t i, std::size_t j) const { return values_[i * count_ + j]; }

private:
    std::size_t count_;
    std::vector<double> values_;
};

/// The mean of the table's cosines over every pair of an item of a and one of b, summed ascending.
double clusterLinkage(std::span<const std::size_t> a, std::span<const std::size_t> b, const CosineTable& cosines);

/// One group of members given in member order; std::invalid_argument for no members.
Group makeGroup(std::span<const Item> members, const std::string& channel);

}  // namespace voxwell::core::SampleGrouping
