/*
 * Builds the error values of language-model calls and turns a foreign exception into one of them.
 * The factories fill the private constructor with a kind and that kind's payload, and
 * descriptionOf makes the `what()` text from the same arguments, so text and fields agree from
 * construction on. `from` works the other way round: it takes a captured exception and picks a
 * factory by its type.
 */
#include "VoxwellCore/contracts/LanguageError.h"

#include <system_error>

#include "VoxwellCore/base/CancellationError.h"

namespace voxwell::core {

namespace {

// The two numbers are read by kind: limit and used for contextExceeded, the code for other.
// contextExceeded(4096, 5000) passes first = 4096 and second = 5000, which puts the limit before
// the slash.
std::string descriptionOf(LanguageError::Kind kind, LanguageUnavailableReason reason, std::int64_t first,
                          std::int64_t second) {
    switch (kind) {
        case LanguageError::Kind::unavailable: return "unavailable." + std::string(rawValue(reason));
        case LanguageError::Kind::contextExceeded:
            return "contextExceeded(" + std::to_string(first) + "/" + std::to_string(second) + ")";
        case LanguageError::Kind::other: return "other(" + std::to_string(first) + ")";
        // Covers the kinds without payload and also rateLimited, whose `until` does not show in
        // the text: two rate limits with different times read alike but compare unequal.
        default: return std::string(rawValue(kind));
    }
}

}  // namespace

// The text comes from the parameters because the base class is initialised before the members,
// which hold nothing yet at that point.
LanguageError::LanguageError(Kind kind, LanguageUnavailableReason reason, std::int64_t first, std::int64_t second,
                             std::optional<platform::Instant> until)
    : std::runtime_error(descriptionOf(kind, reason, first, second)),
      kind_(kind),
      reason_(reason),
      first_(first),
      second_(second),
      until_(until) {}

LanguageError LanguageError::unavailable(LanguageUnavailableReason reason) {
    return LanguageError(Kind::unavailable, reason);
}

LanguageError LanguageError::contextExceeded(std::int64_t limit, std::int64_t used) {
    return LanguageError(Kind::contextExceeded, LanguageUnavailableReason::notSetUp, limit, used);
}

LanguageError LanguageError::rateLimited(std::optional<platform::Instant> until) {
    return LanguageError(Kind::rateLimited, LanguageUnavailableReason::notSetUp, 0, 0, until);
}

LanguageError LanguageError::other(std::int64_t code) {
    return LanguageError(Kind::other, LanguageUnavailableReason::notSetUp, code);
}

LanguageError LanguageError::from(std::exception_ptr error) noexcept {
    // Must come before the rethrow: passing a null exception_ptr to std::rethrow_exception is
    // undefined behaviour.
    if (!error) return other(1);
    try {
        // Rethrowing is how the type held by an exception_ptr is recovered; the handlers below
        // then sort it, and none lets it out.
        std::rethrow_exception(error);
    } catch (const LanguageError& languageError) {
        return languageError;
    } catch (const CancellationError&) {
        return cancelled();
    } catch (const std::system_error& systemError) {
        // Only the number is kept, not its error category, so equal numbers from two categories
        // give equal errors.
        return other(systemError.code().value());
    } catch (...) {
        return other(1);
    }
}

std::string_view rawValue(LanguageError::Kind kind) {
    switch (kind) {
        case LanguageError::Kind::unavailable: return "unavailable";
        case LanguageError::Kind::contextExceeded: return "contextExceeded";
        case LanguageError::Kind::rateLimited: return "rateLimited";
        case LanguageError::Kind::other: return "other";
        case LanguageError::Kind::guardrail: return "guardrail";
        case LanguageError::Kind::refusal: return "refusal";
        case LanguageError::Kind::repetition: return "repetition";
        case LanguageError::Kind::timeout: return "timeout";
        case LanguageError::Kind::unsupportedLanguage: return "unsupportedLanguage";
        case LanguageError::Kind::unsupportedCapability: return "unsupportedCapability";
        case LanguageError::Kind::busy: return "busy";
        case LanguageError::Kind::decoding: return "decoding";
        case LanguageError::Kind::cancelled: return "cancelled";
    }
    return "other";
}

}  // namespace voxwell::core
