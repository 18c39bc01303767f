// One turn of a chat with a language model. A plain value: any thread.
#pragma once

#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

struct ChatExchange {
    std::string question;
    std::string answer;

    friend bool operator==(const ChatExchange& a, const ChatExchange& b) {
        return sameText(a.question, b.question) && sameText(a.answer, b.answer);
    }
};

}  // namespace voxwell::core
