// How one capture was made: the machine, the input and its device, route changes, the sources,
// the output route and the audio session mode. A plain value: any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct CaptureDetail {
    std::string hardwareModel;
    std::optional<std::string> input;
    std::optional<std::string> inputName;
    std::optional<std::string> inputModelUID;
    bool routeChanged = false;
    std::optional<std::string> sources;
    std::optional<std::string> outputRoute;
    std::optional<std::string> sessionMode;

    friend bool operator==(const CaptureDetail& a, const CaptureDetail& b) {
        return sameText(a.hardwareModel, b.hardwareModel) && sameOptionalText(a.input, b.input) &&
               sameOptionalText(a.inputName, b.inputName) && sameOptionalText(a.inputModelUID, b.inputModelUID) &&
               a.routeChanged == b.routeChanged && sameOptionalText(a.sources, b.sources) &&
               sameOptionalText(a.outputRoute, b.outputRoute) && sameOptionalText(a.sessionMode, b.sessionMode);
    }
};

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::CaptureDetail> {
    std::size_t operator()(const voxwell::core::CaptureDetail& detail) const {
        using namespace voxwell::core;
        std::size_t seed = hashText(detail.hardwareModel);
        hashCombine(seed, hashOptionalText(detail.input));
        hashCombine(seed, hashOptionalText(detail.inputName));
        hashCombine(seed, hashOptionalText(detail.inputModelUID));
        hashCombine(seed, std::hash<bool>{}(detail.routeChanged));
        hashCombine(seed, hashOptionalText(detail.sources));
        hashCombine(seed, hashOptionalText(detail.outputRoute));
        hashCombine(seed, hashOptionalText(detail.sessionMode));
        return seed;
    }
};
