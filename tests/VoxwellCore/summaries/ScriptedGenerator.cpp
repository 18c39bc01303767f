/*
 * Plays back a queue of prepared replies and logs what it was asked. The two counting and two
 * generating calls go through record first, so the log entry exists before onCall runs and before
 * anything can throw. A generation then takes the front reply with pop, and the alternative held
 * in that variant decides whether it returns, streams through the guard or throws. Counts use up
 * no reply.
 */
#include "ScriptedGenerator.h"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

namespace voxwell::core::testing {

// EXPECT_EQ reports without throwing, so a destructor can use it; leftovers mean fewer generations
// ran than were scripted.
ScriptedGenerator::~ScriptedGenerator() {
    EXPECT_EQ(replies_.size(), 0u) << "scripted replies left over";
}

std::vector<ScriptedGenerator::Call> ScriptedGenerator::generations() const {
    std::vector<Call> calls;
    for (const Call& call : log_) {
        if (call.kind == CallKind::generate || call.kind == CallKind::generateDraft) calls.push_back(call);
    }
    return calls;
}

std::size_t ScriptedGenerator::count(CallKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(log_.begin(), log_.end(), [&](const Call& call) { return call.kind == kind; }));
}

void ScriptedGenerator::record(Call call) {
    log_.push_back(std::move(call));
    // The hook gets a reference into log_, which another recorded call may invalidate by growing
    // the vector. If the hook throws, the entry stays logged and no reply is taken.
    if (onCall) onCall(log_.back());
}

ScriptedGenerator::Reply ScriptedGenerator::pop() {
    if (replies_.empty()) {
        // The failure is reported before the throw, so the test still fails if the code under test
        // catches the exception.
        ADD_FAILURE() << "a generation call without a scripted reply";
        throw std::logic_error("no scripted reply");
    }
    Reply next = std::move(replies_.front());
    replies_.pop_front();
    return next;
}

std::int64_t ScriptedGenerator::instructionTokenCount(std::string_view instructions, std::stop_token) {
    record({CallKind::instructionCount, std::string(instructions), {}, std::nullopt});
    return instructionCounter(instructions);
}

std::int64_t ScriptedGenerator::promptTokenCount(std::string_view prompt, std::stop_token) {
    record({CallKind::promptCount, std::string(prompt), {}, std::nullopt});
    return promptCounter(prompt);
}

GenerationResult ScriptedGenerator::generate(const GenerationRequest& request, const RepetitionGuard& guard,
                                             std::stop_token) {
    record({CallKind::generate, {}, request, guard});
    Reply next = pop();
    if (auto* result = std::get_if<GenerationResult>(&next)) return std::move(*result);
    if (auto* streamed = std::get_if<Streamed>(&next)) {
        std::size_t i = 0;
        // The guard pulls one element per call until nullopt, so the caller's guard decides which
        // text is kept and whether a repetition is reported.
        RepetitionGuard::Watched watched = guard.watch([&]() -> std::optional<std::string> {
            if (i == streamed->elements.size()) return std::nullopt;
            return streamed->elements[i++];
        });
        return GenerationResult{std::move(watched.text), watched.repetition};
    }
    if (auto* error = std::get_if<std::exception_ptr>(&next)) std::rethrow_exception(*error);
    ADD_FAILURE() << "a draft scripted for a plain generation";
    throw std::logic_error("wrong scripted reply");
}

SummaryDraftValue ScriptedGenerator::generateDraft(const GenerationRequest& request, std::stop_token) {
    record({CallKind::generateDraft, {}, request, std::nullopt});
    Reply next = pop();
    if (auto* draft = std::get_if<SummaryDraftValue>(&next)) return std::move(*draft);
    if (auto* error = std::get_if<std::exception_ptr>(&next)) std::rethrow_exception(*error);
    ADD_FAILURE() << "a plain answer scripted for a guided draft";
    throw std::logic_error("wrong scripted reply");
}

}  // namespace voxwell::core::testing
