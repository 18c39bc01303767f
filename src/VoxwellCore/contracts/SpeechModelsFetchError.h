// A failed download of the speech models, with the message shown to the user; thrown by the
// models fetcher. A plain value: any thread.
#pragma once

#include <stdexcept>
#include <string>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core {

class SpeechModelsFetchError : public std::runtime_error {
public:
    explicit SpeechModelsFetchError(const std::string& message) : std::runtime_error(message) {}

    std::string message() const { return what(); }

    static SpeechModelsFetchError downloadFailed() {
        return SpeechModelsFetchError(
            "The speech models couldn't be downloaded. Check your internet connection and try again.");
    }
    static SpeechModelsFetchError notAvailableYet() {
        return SpeechModelsFetchError(
            "The speech models for this version of Voxwell aren't available yet. Try again later.");
    }
    static SpeechModelsFetchError incomplete() {
        return SpeechModelsFetchError("The downloaded speech models are incomplete. Try again.");
    }

    friend bool operator==(const SpeechModelsFetchError& a, const SpeechModelsFetchError& b) {
        return sameText(a.what(), b.what());
    }
};

}  // namespace voxwell::core
