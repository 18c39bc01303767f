// Runs the transcript tools a language model calls during a chat, answering with texts for the
// model. The app implements it (the library never calls it); asynchronous members block on the
// caller's task.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/contracts/ChatToolSpec.h"

namespace voxwell::core {

class ChatToolbox {
public:
    virtual ~ChatToolbox() = default;

    /// Passages of the transcript that use the words of `query`.
    virtual std::string search(std::string_view query, std::stop_token token) = 0;
    /// What was said between two times written m:ss.
    virtual std::string read(std::string_view from, std::string_view to, std::stop_token token) = 0;
    /// A tool call as the model makes it: the tool's name and its JSON arguments.
    virtual std::string call(std::string_view name, std::string_view arguments, std::stop_token token) = 0;
    /// The tools offered to the model.
    virtual std::vector<ChatToolSpec::Tool> tools() const = 0;
    /// Forgets what earlier calls found.
    virtual void reset() = 0;
};

}  // namespace voxwell::core
