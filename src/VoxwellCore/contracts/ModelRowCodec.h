// The one way device reports and shared choices become the compact JSON bytes a user's devices
// sync, and back: it writes only within hard size limits, and can trim shared choices that are too
// large by dropping the marks the caller lets go, lowest stamp first. Stateless functions that
// never throw a decoding or limit failure (they answer none); any thread, at the same time.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "VoxwellCore/contracts/DeviceReport.h"
#include "VoxwellCore/contracts/SharedChoices.h"
#include "platform/Bytes.h"

namespace voxwell::core::ModelRowCodec {

// Every limit is inclusive: a value equal to it passes. Sizes are bytes of the JSON text.
inline constexpr std::size_t maxRows = 32;
inline constexpr std::size_t maxReportBytes = 12288;
inline constexpr std::size_t maxListRows = 96;
inline constexpr std::size_t maxMarks = 128;
/// User-perceived characters (grapheme clusters) of the prompt part's text.
inline constexpr std::size_t maxPromptCharacters = 1000;
/// UTF-8 bytes of the prompt part's text.
inline constexpr std::size_t maxPromptBytes = 4096;
inline constexpr std::size_t maxChoicesBytes = 65536;

/// Compact JSON, keys sorted at every level, "/" as itself. None when there are more than maxRows
/// rows, a row's key text or the key parsed from it is not syncable, a text is not valid UTF-8, or
/// the JSON is longer than maxReportBytes. Reports are never trimmed.
std::optional<platform::Bytes> encodeReport(const DeviceReport& report);
/// None for absent bytes or bytes that do not read as a report; no limit applies on reading.
std::optional<DeviceReport> decodeReport(std::optional<platform::ByteView> bytes);

/// As encodeReport, within the limits of shared choices.
std::optional<platform::Bytes> encodeChoices(const SharedChoices& choices);
std::optional<SharedChoices> decodeChoices(std::optional<platform::ByteView> bytes);
/// True exactly when encodeChoices gives bytes.
bool choicesFit(const SharedChoices& choices);

/// The choices unchanged when they fit (without asking `canDrop`); otherwise a copy without the
/// shortest prefix of the drop order that makes it fit, or none when no prefix does. The drop order
/// holds the marks whose key `canDrop` accepts (asked once a mark), lowest stamp first, then by key.
std::optional<SharedChoices> fitChoices(const SharedChoices& choices,
                                        const std::function<bool(std::string_view key)>& canDrop);

}  // namespace voxwell::core::ModelRowCodec
