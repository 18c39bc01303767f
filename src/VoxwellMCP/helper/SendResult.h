// The answer of one signed send over the app's ports: a usable app reply, the one text the user
// should see, an unproven answer, or no port taking a connection. A plain value.
#pragma once

#include "VoxwellMCP/helper/AppReply.h"

#include <string>
#include <utility>

namespace voxwell::mcp {

class SendResult {
public:
    enum class Kind {
        reply,        // a port gave `message`, `pairing` or `accepted`
        text,         // no usable answer; the user message chosen by priority
        unproven,     // no usable answer, and an app that did not know this client
        unreachable,  // every port refused the connection
    };

    static SendResult reply(AppReply reply) {
        SendResult result(Kind::reply);
        result.reply_ = std::move(reply);
        return result;
    }
    static SendResult text(std::string text) {
        SendResult result(Kind::text);
        result.text_ = std::move(text);
        return result;
    }
    static SendResult unproven(std::string text) {
        SendResult result(Kind::unproven);
        result.text_ = std::move(text);
        return result;
    }
    static SendResult unreachable() { return SendResult(Kind::unreachable); }

    Kind kind() const { return kind_; }
    /// The reply of `reply`; `httpError(0)` for every other case.
    const AppReply& appReply() const { return reply_; }
    /// The text of `text` and `unproven`; empty for every other case.
    const std::string& text() const { return text_; }

    friend bool operator==(const SendResult&, const SendResult&) = default;

private:
    explicit SendResult(Kind kind) : kind_(kind) {}

    Kind kind_;
    AppReply reply_ = AppReply::httpError(0);
    std::string text_;
};

}  // namespace voxwell::mcp
