// The one error of every language-model operation, thrown by the app's model calls and by the
// summariser; `from` turns anything else thrown into one. A plain value: any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "VoxwellCore/contracts/LanguageUnavailableReason.h"
#include "platform/Instant.h"

namespace voxwell::core {

class LanguageError : public std::runtime_error {
public:
    enum class Kind {
        unavailable,
        contextExceeded,
        rateLimited,
        other,
        guardrail,
        refusal,
        repetition,
        timeout,
        unsupportedLanguage,
        unsupportedCapability,
        busy,
        decoding,
        cancelled,
    };

    static LanguageError unavailable(LanguageUnavailableReason reason);
    /// The text needs `used` tokens against a budget of `limit`.
    static LanguageError contextExceeded(std::int64_t limit, std::int64_t used);
    static LanguageError rateLimited(std::optional<platform::Instant> until = std::nullopt);
    static LanguageError other(std::int64_t code);
    static LanguageError guardrail() { return LanguageError(Kind::guardrail); }
    static LanguageError refusal() { return LanguageError(Kind::refusal); }
    static LanguageError repetition() { return LanguageError(Kind::repetition); }
    static LanguageError timeout() { return LanguageError(Kind::timeout); }
    static LanguageError unsupportedLanguage() { return LanguageError(Kind::unsupportedLanguage); }
    static LanguageError unsupportedCapability() { return LanguageError(Kind::unsupportedCapability); }
    static LanguageError busy() { return LanguageError(Kind::busy); }
    static LanguageError decoding() { return LanguageError(Kind::decoding); }
    static LanguageError cancelled() { return LanguageError(Kind::cancelled); }

    /// A LanguageError unchanged; the core's cancellation as `cancelled`; a system error as `other`
    /// with its code; anything else (also what is not a std::exception) as `other(1)`, the code a
    /// plain error value of the program gets.
    static LanguageError from(std::exception_ptr error) noexcept;

    Kind kind() const noexcept { return kind_; }
    /// Meaningful for `unavailable` only.
    LanguageUnavailableReason reason() const noexcept { return reason_; }
    /// Meaningful for `contextExceeded` only.
    std::int64_t limit() const noexcept { return first_; }
    std::int64_t used() const noexcept { return second_; }
    /// Meaningful for `rateLimited` only.
    std::optional<platform::Instant> until() const noexcept { return until_; }
    /// Meaningful for `other` only.
    std::int64_t code() const noexcept { return first_; }

    /// "unavailable.serverNotRunning", "contextExceeded(4096/5000)", "rateLimited", "other(-1001)",
    /// or the case name; also what `what()` gives.
    std::string description() const { return what(); }

    friend bool operator==(const LanguageError& a, const LanguageError& b) noexcept {
        return a.kind_ == b.kind_ && a.reason_ == b.reason_ && a.first_ == b.first_ && a.second_ == b.second_ &&
               a.until_ == b.until_;
    }

private:
    explicit LanguageError(Kind kind, LanguageUnavailableReason reason = LanguageUnavailableReason::notSetUp,
                           std::int64_t first = 0, std::int64_t second = 0,
                           std::optional<platform::Instant> until = std::nullopt);

    Kind kind_;
    // Payloads of the cases that have one; the others keep these defaults, so equality can compare
    // every field.
    LanguageUnavailableReason reason_;
    std::int64_t first_;
    std::int64_t second_;
    std::optional<platform::Instant> until_;
};

std::string_view rawValue(LanguageError::Kind kind);

}  // namespace voxwell::core
