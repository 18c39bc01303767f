/*
 * Clusters voice samples bottom-up within each channel and describes each resulting cluster as a
 * Group. `group` drops items of other dimensions, byChannel buckets the rest, clusterChannel
 * merges the closest clusters until none reach the threshold, and makeGroup derives the centroid
 * and the ranking. With distinct ids, the order of the items does not affect how a channel is
 * clustered: ids settle ties, sums run in a fixed order and similarities are compared as integers.
 */
#include "VoxwellCore/voices/SampleGrouping.h"

#include <algorithm>
#include <stdexcept>

#include "VoxwellCore/transcript/ValueIdentity.h"
#include "platform/Saturating.h"

namespace voxwell::core::SampleGrouping {

bool operator==(const Item& a, const Item& b) {
    return a.id == b.id && a.vector == b.vector && sameText(a.channel, b.channel) && a.addedAtMillis == b.addedAtMillis;
}

// Both id lists compare in order, so the same members ranked differently make unequal groups.
bool operator==(const Group& a, const Group& b) {
    return a.key == b.key && sameText(a.channel, b.channel) && a.memberIDs == b.memberIDs &&
           a.centroid == b.centroid && a.representativeIDs == b.representativeIDs;
}

// Rounding absorbs float noise at the threshold: 0.65f widens to about 0.64999998, times 10000 is
// 6499.9998, which gives 6500. A linkage of 0.64996 also gives 6500 and so reaches it, while
// 0.64994 gives 6499 and does not.
std::int64_t q(double x) { return platform::saturatingRound(x * 10000.0); }

namespace {

// Terms sorted ascending and added from the smallest, divided by their count.
double ascendingMean(std::vector<double>& terms) {
    // Floating-point sums depend on the order of their terms, so sorting makes the mean the same
    // whichever way the pairs were visited. It reorders the caller's vector, and an empty one
    // would divide zero by zero.
    std::sort(terms.begin(), terms.end());
    double sum = 0;
    for (double term : terms) sum += term;
    return sum / static_cast<double>(terms.size());
}

bool byAgeThenID(const Item& a, const Item& b) {
    if (a.addedAtMillis != b.addedAtMillis) return a.addedAtMillis < b.addedAtMillis;
    return a.id < b.id;  // byte order is the order of the upper-case texts
}

}  // namespace

// The first vector of a sets the dimension for both lists, and all are checked before the first
// cosine is taken.
std::optional<double> averageLinkage(std::span<const VoiceVector> a, std::span<const VoiceVector> b) {
    if (a.empty() || b.empty()) return std::nullopt;
    const std::size_t dimension = a[0].dimension();
    const auto other = [&](const VoiceVector& v) { return v.dimension() != dimension; };
    if (std::any_of(a.begin(), a.end(), other) || std::any_of(b.begin(), b.end(), other)) return std::nullopt;
    std::vector<double> cosines;
    cosines.reserve(a.size() * b.size());
    for (const auto& x : a) {
        for (const auto& y : b) cosines.push_back(static_cast<double>(VoiceVector::cosine(x, y)));
    }
    return ascendingMean(cosines);
}

// The map's key is the first spelling met among equivalent channel texts, and `group` passes that
// spelling on to the groups; each item keeps its own.
std::map<std::string, std::vector<Item>, platform::NFCLess> byChannel(std::span<const Item> items) {
    std::map<std::string, std::vector<Item>, platform::NFCLess> buckets;
    for (const auto& item : items) buckets[item.channel].push_back(item);
    return buckets;
}

// Averages over the original items rather than comparing centroids: for {0} and {1, 2} with
// cosines 0.7 and 0.5 the linkage is 0.6. Both lists must be non-empty and hold indices of the
// items the table was built from.
double clusterLinkage(std::span<const std::size_t> a, std::span<const std::size_t> b, const CosineTable& cosines) {
    std::vector<double> values;
    values.reserve(a.size() * b.size());
    for (std::size_t i : a) {
        for (std::size_t j : b) values.push_back(cosines.at(i, j));
    }
    return ascendingMean(values);
}

std::vector<Group> clusterChannel(const std::string& channel, std::vector<Item> items, float joinCosine) {
    // Item order by id alone decides every tie of the merging.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
    const CosineTable cosines(items);
    std::vector<std::vector<std::size_t>> clusters(items.size());
    // Each cluster lists indices into the sorted items, starting with one item each. The list
    // stays ordered by smallest index, because a merge keeps the earlier position.
    for (std::size_t k = 0; k < items.size(); ++k) clusters[k] = {k};
    const std::int64_t threshold = q(static_cast<double>(joinCosine));

    // The quantised linkage of every pair of list positions. A merge changes only the pairs of the
    // merged cluster, so the others are kept rather than recomputed: the same numbers either way.
    std::vector<std::vector<std::int64_t>> linkage(clusters.size(), std::vector<std::int64_t>(clusters.size()));
    const auto link = [&](std::size_t p, std::size_t r) { return q(clusterLinkage(clusters[p], clusters[r], cosines)); };
    // Only entries with p < r are filled and read; the rest of the square stays zero.
    for (std::size_t p = 0; p < clusters.size(); ++p) {
        for (std::size_t r = p + 1; r < clusters.size(); ++r) linkage[p][r] = link(p, r);
    }
    // With cosines 0.9 for items 0 and 1, 0.7 for 0 and 2, and 0.5 for 1 and 2, the first round
    // merges 0 and 1 at 9000. The linkage to item 2 is then 0.6, or 6000, below 6500, so two
    // clusters remain.
    while (clusters.size() > 1) {
        std::size_t bestP = 0;
        std::size_t bestQ = 1;
        for (std::size_t p = 0; p < clusters.size(); ++p) {
            for (std::size_t r = p + 1; r < clusters.size(); ++r) {
                if (linkage[p][r] > linkage[bestP][bestQ]) {  // strictly: the earliest pair wins ties
                    bestP = p;
                    bestQ = r;
                }
            }
        }
        // The best pair falling short means every pair does. A linkage equal to the threshold
        // still merges.
        if (linkage[bestP][bestQ] < threshold) break;
        auto& merged = clusters[bestP];
        merged.insert(merged.end(), clusters[bestQ].begin(), clusters[bestQ].end());
        std::sort(merged.begin(), merged.end());
        // bestQ is greater than bestP, so removing it leaves bestP pointing at the merged cluster.
        // The row and the column must go too, to keep linkage aligned with the cluster positions.
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(bestQ));
        linkage.erase(linkage.begin() + static_cast<std::ptrdiff_t>(bestQ));
        for (auto& row : linkage) row.erase(row.begin() + static_cast<std::ptrdiff_t>(bestQ));
        // Runs on the shortened list, writing each pair with its smaller position first to stay in
        // the filled half.
        for (std::size_t r = 0; r < clusters.size(); ++r) {
            if (r < bestP) linkage[r][bestP] = link(r, bestP);
            if (r > bestP) linkage[bestP][r] = link(bestP, r);
        }
    }

    std::vector<std::vector<Item>> members;
    members.reserve(clusters.size());
    for (const auto& cluster : clusters) {
        std::vector<Item> clusterItems;
        clusterItems.reserve(cluster.size());
        for (std::size_t k : cluster) clusterItems.push_back(items[k]);
        // Puts the oldest member first, which both the order of the groups below and the group key
        // in makeGroup rely on.
        std::stable_sort(clusterItems.begin(), clusterItems.end(), byAgeThenID);
        members.push_back(std::move(clusterItems));
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const std::vector<Item>& a, const std::vector<Item>& b) { return byAgeThenID(a[0], b[0]); });
    std::vector<Group> groups;
    groups.reserve(members.size());
    for (const auto& cluster : members) groups.push_back(makeGroup(cluster, channel));
    return groups;
}

// Members are not sorted by age here: the first one given becomes the key, so the caller must pass
// them in member order.
Group makeGroup(std::span<const Item> members, const std::string& channel) {
    if (members.empty()) throw std::invalid_argument("SampleGrouping::makeGroup: a group needs a member");
    std::vector<const Item*> byID;
    byID.reserve(members.size());
    for (const auto& member : members) byID.push_back(&member);
    // The mean is built in id order, so its rounding does not depend on the order of members.
    std::stable_sort(byID.begin(), byID.end(), [](const Item* a, const Item* b) { return a->id < b->id; });
    std::vector<VoiceVector::WeightedItem> weighted;
    weighted.reserve(members.size());
    for (const Item* member : byID) weighted.emplace_back(member->vector, 1.0);
    // Opposite members cancel out: the smallest id's vector stands in for the mean.
    VoiceVector centroid = VoiceVector::weightedMean(weighted).value_or(byID.front()->vector);

    std::vector<std::pair<std::int64_t, const Item*>> closeness;
    closeness.reserve(members.size());
    // Ranking needs the finished centroid, so this runs before the centroid is moved into the
    // group.
    for (const Item* member : byID) {
        closeness.emplace_back(q(static_cast<double>(VoiceVector::cosine(member->vector, centroid))), member);
    }
    // Already in id order: a stable sort by closeness alone leaves ties by id.
    std::stable_sort(closeness.begin(), closeness.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    Group group{members.front().id, channel, {}, std::move(centroid), {}};
    group.memberIDs.reserve(members.size());
    for (const auto& member : members) group.memberIDs.push_back(member.id);
    group.representativeIDs.reserve(members.size());
    for (const auto& [score, member] : closeness) group.representativeIDs.push_back(member->id);
    return group;
}

// Items of another dimension are dropped without a report, and a negative dimension matches none.
// Filtering first gives clusterChannel the single dimension it requires.
std::vector<Group> group(std::span<const Item> items, std::int64_t dimension, const SampleGroupPolicy& policy) {
    std::vector<Item> kept;
    for (const auto& item : items) {
        if (static_cast<std::int64_t>(item.vector.dimension()) == dimension) kept.push_back(item);
    }
    std::vector<Group> groups;
    // The buckets belong to this loop's temporary map, so each can be moved out rather than
    // copied.
    for (auto& [channel, bucket] : byChannel(kept)) {
        auto channelGroups = clusterChannel(channel, std::move(bucket), policy.joinCosine);
        groups.insert(groups.end(), std::make_move_iterator(channelGroups.begin()),
                      std::make_move_iterator(channelGroups.end()));
    }
    return groups;
}

}  // namespace voxwell::core::SampleGrouping
