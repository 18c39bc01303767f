// A language model for tests: its description is set per test, token counts are a simple function
// of the text (a quarter of its bytes) or the test's own, and every generation pops the next
// scripted reply. Every call is logged in full. A missing or left-over reply fails the test.
// One test thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VoxwellCore/contracts/TextGenerating.h"

namespace voxwell::core::testing {

class ScriptedGenerator : public TextGenerating {
public:
    enum class CallKind { instructionCount, promptCount, generate, generateDraft };

    struct Call {
        CallKind kind;
        /// The counted text of a count.
        std::string text;
        /// The request of a generation.
        GenerationRequest request;
        /// The guard handed to `generate`; none for counts and guided drafts.
        std::optional<RepetitionGuard> guard;
    };

    /// Elements of a growing answer, read through RepetitionGuard::watch with the call's guard.
    struct Streamed {
        std::vector<std::string> elements;
    };
    using Reply = std::variant<GenerationResult, SummaryDraftValue, Streamed, std::exception_ptr>;

    using Counter = std::function<std::int64_t(std::string_view)>;

    /// A quarter of the text's bytes, rounded down.
    static std::int64_t quarterOfBytes(std::string_view text) { return static_cast<std::int64_t>(text.size() / 4); }

    ScriptedGenerator() = default;
    ~ScriptedGenerator() override;

    LanguageModelInfo info{LanguageProviderKind::fake, "scripted", 4096, false, false};
    /// Thrown by `modelInfo` instead of answering, when set.
    std::exception_ptr infoFailure;
    Counter instructionCounter = quarterOfBytes;
    Counter promptCounter = quarterOfBytes;
    /// Run before every call is answered (after it is logged): a test may stop the run here.
    std::function<void(const Call&)> onCall;

    void reply(std::string text) { replies_.push_back(GenerationResult{std::move(text), std::nullopt}); }
    void replyLooped(std::string kept, RepetitionGuard::Kind kind = RepetitionGuard::Kind::sentence) {
        replies_.push_back(GenerationResult{std::move(kept), kind});
    }
    void replyDraft(SummaryDraftValue draft) { replies_.push_back(std::move(draft)); }
    void replyStreamed(std::vector<std::string> elements) { replies_.push_back(Streamed{std::move(elements)}); }
    template <typename E>
    void fail(E error) {
        replies_.push_back(std::make_exception_ptr(std::move(error)));
    }

    const std::vector<Call>& log() const { return log_; }
    /// The generation calls of the log, in order.
    std::vector<Call> generations() const;
    std::size_t count(CallKind kind) const;
    std::size_t repliesLeft() const { return replies_.size(); }

    LanguageModelInfo modelInfo() const override {
        if (infoFailure) std::rethrow_exception(infoFailure);
        return info;
    }
    std::int64_t instructionTokenCount(std::string_view instructions, std::stop_token token) override;
    std::int64_t promptTokenCount(std::string_view prompt, std::stop_token token) override;
    GenerationResult generate(const GenerationRequest& request, const RepetitionGuard& guard,
                              std::stop_token token) override;
    SummaryDraftValue generateDraft(const GenerationRequest& request, std::stop_token token) override;

private:
    Reply pop();
    void record(Call call);

    std::deque<Reply> replies_;
    std::vector<Call> log_;
};

}  // namespace voxwell::core::testing
