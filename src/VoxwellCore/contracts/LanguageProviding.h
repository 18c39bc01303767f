// A source of language models as the app offers them: the model in use, whether it can be used,
// and the generators and chats it hands out. The app implements and drives it (the library never
// calls it); its operations do not block.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VoxwellCore/contracts/ChatExchange.h"
#include "VoxwellCore/contracts/ChatSessioning.h"
#include "VoxwellCore/contracts/LanguageAvailability.h"
#include "VoxwellCore/contracts/LanguageModelInfo.h"
#include "VoxwellCore/contracts/TextGenerating.h"

namespace voxwell::core {

class LanguageProviding {
public:
    virtual ~LanguageProviding() = default;

    virtual LanguageModelInfo modelInfo() const = 0;
    virtual LanguageAvailability availability() const = 0;
    /// Checks again whether the model can be used (after a setting or the server changed).
    virtual void refreshAvailability() = 0;
    /// The models this source offers.
    virtual std::vector<LanguageModelInfo> models() const = 0;
    /// The generator of the model in use.
    virtual std::shared_ptr<TextGenerating> generator() = 0;
    /// A chat with the given standing instructions that goes on from earlier turns.
    virtual std::unique_ptr<ChatSessioning> chat(const std::string& instructions,
                                                 const std::vector<ChatExchange>& earlier) = 0;

    /// A fresh chat: no earlier turns. (An implementation that overrides `chat` brings this form
    /// back into its scope with `using LanguageProviding::chat;`.)
    std::unique_ptr<ChatSessioning> chat(const std::string& instructions) { return chat(instructions, {}); }
};

}  // namespace voxwell::core
