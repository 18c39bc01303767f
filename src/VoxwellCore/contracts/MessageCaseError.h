// An error of a small enumeration one of whose cases carries a message for the user: the kind, the
// message of that case, and equality. The engine's and the capture service's errors build on it.
// A plain value: any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

template <class KindType>
class MessageCaseError : public std::runtime_error {
public:
    using Kind = KindType;

    Kind kind() const noexcept { return kind_; }
    /// The message of the case that carries one; empty for the other cases.
    const std::string& message() const noexcept { return message_; }

    friend bool operator==(const MessageCaseError& a, const MessageCaseError& b) {
        return a.kind_ == b.kind_ && sameText(a.message_, b.message_);
    }

protected:
    /// `caseName` names the kind in `what()`: "name", or "name: message".
    MessageCaseError(Kind kind, std::string message, std::string_view caseName)
        : std::runtime_error(message.empty() ? std::string(caseName) : std::string(caseName) + ": " + message),
          kind_(kind),
          message_(std::move(message)) {}

private:
    Kind kind_;
    std::string message_;
};

}  // namespace voxwell::core
