// The stages in which the speech engine prepares its models, stored as their raw texts.
// Plain values and pure functions: any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"

namespace voxwell::core {

enum class PrepareStage { diarizer, nemotron, asr, warmup };

inline constexpr std::array<PrepareStage, 4> allPrepareStages = {PrepareStage::diarizer, PrepareStage::nemotron,
                                                                 PrepareStage::asr, PrepareStage::warmup};

std::string_view rawValue(PrepareStage stage);
/// Exact, case-sensitive; any other text gives no value.
std::optional<PrepareStage> parsePrepareStage(std::string_view text);
inline bool isNotNemotron(PrepareStage stage) { return stage != PrepareStage::nemotron; }

mcp::JSONValue toJSON(PrepareStage stage);
/// Throws DecodingError unless the value is a string holding a raw text.
PrepareStage prepareStageFromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());

}  // namespace voxwell::core
