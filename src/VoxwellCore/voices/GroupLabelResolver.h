// Places saved labels on freshly computed sample groups: each group gets at most one label, each
// label at most one group; a label fits a group when its vectors are still members or are close
// enough to them. Pure functions of their arguments: any thread, any number of calls at once.
#pragma once

#include <map>
#include <optional>
#include <span>

#include "VoxwellCore/voices/GroupLabelAnchor.h"
#include "VoxwellCore/voices/LabelFit.h"
#include "VoxwellCore/voices/LabelPlacement.h"
#include "VoxwellCore/voices/SampleGroupPolicy.h"
#include "VoxwellCore/voices/SampleGrouping.h"

namespace voxwell::core::GroupLabelResolver {

using MemberVectors = std::map<platform::Uuid, VoiceVector>;

/// Nothing when the channels differ, the anchor has no vectors or one of another dimension than
/// the group, or no member vector of the group's dimension is known. Presence compares the packed
/// bytes: 0.0 and -0.0 differ, and a repeated anchor vector counts twice.
std::optional<LabelFit> fit(const GroupLabelAnchor& anchor, const SampleGrouping::Group& group,
                            const MemberVectors& memberVectors);

/// Each anchor goes for its best qualifying group only (most vectors present, then linkage, then
/// the smaller group key); a group goes to the best anchor for it (then the latest edit, then the
/// smaller id). An anchor qualifies with a vector present, or with a linkage reaching joinCosine.
LabelPlacement resolve(std::span<const SampleGrouping::Group> groups, const MemberVectors& memberVectors,
                       std::span<const GroupLabelAnchor> labels, const SampleGroupPolicy& policy);

}  // namespace voxwell::core::GroupLabelResolver
