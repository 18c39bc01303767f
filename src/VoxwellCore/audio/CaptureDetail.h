// How one capture was made: the machine, the input and its device, route changes, the sources,
// the output route and the audio session mode; stored with a recording as sorted-key JSON. The
// texts are plain texts, normally from the vocabularies below. A plain value: any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VoxwellCore/audio/CaptureSources.h"
#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellCore/transcript/ValueIdentity.h"
#include "VoxwellJSON/JSONValue.h"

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

    // The vocabularies. "virtual" and "default" are C++ keywords: those constants end in "_".
    struct Input {
        static constexpr std::string_view builtInMic = "builtInMic";
        static constexpr std::string_view headsetMic = "headsetMic";
        static constexpr std::string_view bluetoothHFP = "bluetoothHFP";
        static constexpr std::string_view usbAudio = "usbAudio";
        static constexpr std::string_view continuity = "continuity";
        static constexpr std::string_view aggregate = "aggregate";
        static constexpr std::string_view virtual_ = "virtual";
        static constexpr std::string_view imported = "imported";
        static constexpr std::string_view unknown = "unknown";
        static constexpr std::string_view fake = "fake";
        static constexpr std::string_view systemAudio = "systemAudio";
        static constexpr std::string_view micAndSystem = "micAndSystem";
    };
    struct Sources {
        static constexpr std::string_view mic = "mic";
        static constexpr std::string_view system = "system";
        static constexpr std::string_view both = "both";
    };
    struct OutputRoute {
        static constexpr std::string_view builtInSpeaker = "builtInSpeaker";
        static constexpr std::string_view headphones = "headphones";
        static constexpr std::string_view bluetooth = "bluetooth";
        static constexpr std::string_view other = "other";
    };
    struct SessionMode {
        static constexpr std::string_view measurement = "measurement";
        static constexpr std::string_view default_ = "default";
    };

    /// Sorted keys, compact, absent fields left out, every "/" written as "\/"; "{}" when the
    /// detail cannot be written.
    std::string json() const;
    mcp::JSONValue toJSON() const;
    /// None for no text, an empty one, or one that is no detail (bad JSON, a missing
    /// "hardwareModel" or "routeChanged", a value of the wrong type). Null reads as absent.
    static std::optional<CaptureDetail> decode(std::optional<std::string_view> text);
    /// Throws DecodingError.
    static CaptureDetail fromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());
    /// The sources as their enumeration: "both" and "system" give theirs, anything else the microphone.
    CaptureSources captureSources() const { return captureSourcesFromDetailValue(sources); }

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
