// Which of a profile's samples count as heard on the probe's channel: all of them (the per-profile
// cohort), only those without a channel (a probe without one), or only those of the probe's
// channel text. A plain value: any thread.
#pragma once

#include <optional>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

class ChannelFilter {
public:
    /// Every sample counts as on the probe's channel; no channel is read.
    static ChannelFilter any() { return ChannelFilter(false, std::nullopt); }
    /// The probe's channel: absent matches only samples without a channel, a text only samples of
    /// the same text (canonically equivalent).
    static ChannelFilter probe(std::optional<std::string> channel) { return ChannelFilter(true, std::move(channel)); }

    bool matches(const std::optional<std::string>& sampleChannel) const {
        return !present_ || sameOptionalText(sampleChannel, channel_);
    }
    /// False for `any`: the channels of the samples need not exist.
    bool readsChannels() const { return present_; }

private:
    ChannelFilter(bool present, std::optional<std::string> channel) : present_(present), channel_(std::move(channel)) {}
    bool present_;
    std::optional<std::string> channel_;
};

}  // namespace voxwell::core
