// A small enumeration one of whose cases carries a message for the user (a failed model status,
// a failed recording, ...): the kind, and the message of that one case. A plain value: any thread.
#pragma once

#include <string>
#include <utility>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

template <class KindType, KindType messageKind>
class MessageCase {
public:
    using Kind = KindType;

    /// A case without a message (the message case then holds an empty one).
    constexpr MessageCase(Kind kind) : kind_(kind) {}  // NOLINT: a case converts to the value
    /// The case that carries a message.
    static MessageCase withMessage(std::string message) {
        MessageCase value(messageKind);
        value.message_ = std::move(message);
        return value;
    }

    Kind kind() const noexcept { return kind_; }
    /// The message of the message case; empty for every other case.
    const std::string& message() const noexcept { return message_; }

    friend bool operator==(const MessageCase& a, const MessageCase& b) {
        return a.kind_ == b.kind_ && sameText(a.message_, b.message_);
    }

private:
    Kind kind_;
    std::string message_;
};

}  // namespace voxwell::core
