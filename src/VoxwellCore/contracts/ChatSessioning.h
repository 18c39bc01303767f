// A chat with a language model about one recording, as a series of question-and-answer turns. The
// app implements and drives it (the library never calls it); asynchronous members block on the
// caller's task.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "VoxwellCore/contracts/ChatExchange.h"

namespace voxwell::core {

class ChatSessioning {
public:
    virtual ~ChatSessioning() = default;

    /// The turns so far, oldest first.
    virtual std::vector<ChatExchange> history() const = 0;
    /// Forgets the turns so far.
    virtual void reset() = 0;
    /// Loads the model ahead of the first question.
    virtual void prewarm(std::stop_token token) = 0;
    /// Asks one question and answers it; the turn joins the history.
    virtual std::string ask(std::string question, std::stop_token token) = 0;
    /// Stops the answer being given, if any.
    virtual void cancel() = 0;

    /// A question as it goes to the model; the default passes it on unchanged, and it never fails.
    virtual std::string preparedQuestion(std::string question, std::stop_token) noexcept { return question; }
};

}  // namespace voxwell::core
