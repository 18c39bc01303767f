// A language model as the summariser drives it: its description, token counts by the model's own
// tokenizer, plain and guided generation. The app implements it; the summariser calls it from its
// own task, one call at a time. Every call blocks and fails with LanguageError (CancellationError
// or another error is mapped by LanguageError::from).
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "VoxwellCore/contracts/GenerationRequest.h"
#include "VoxwellCore/contracts/GenerationResult.h"
#include "VoxwellCore/contracts/LanguageModelInfo.h"
#include "VoxwellCore/summaries/RepetitionGuard.h"
#include "VoxwellCore/summaries/SummaryDraftValue.h"

namespace voxwell::core {

class TextGenerating {
public:
    virtual ~TextGenerating() = default;

    virtual LanguageModelInfo modelInfo() const = 0;
    virtual std::int64_t instructionTokenCount(std::string_view instructions, std::stop_token token) = 0;
    virtual std::int64_t promptTokenCount(std::string_view prompt, std::stop_token token) = 0;
    /// The answer, cut at the guard's first hit while it grows (the hit's kind then in `repetition`).
    virtual GenerationResult generate(const GenerationRequest& request, const RepetitionGuard& guard,
                                      std::stop_token token) = 0;
    /// Guided generation; called only when the model supports it.
    virtual SummaryDraftValue generateDraft(const GenerationRequest& request, std::stop_token token) = 0;
};

}  // namespace voxwell::core
