// Whether a language model can be used now, and why not when it cannot. A plain value: any thread.
#pragma once

#include <optional>

#include "VoxwellCore/contracts/LanguageUnavailableReason.h"

namespace voxwell::core {

class LanguageAvailability {
public:
    static LanguageAvailability available() { return LanguageAvailability(std::nullopt); }
    static LanguageAvailability unavailable(LanguageUnavailableReason reason) { return LanguageAvailability(reason); }

    bool isAvailable() const noexcept { return !reason_; }
    /// The reason when unavailable; none when available.
    std::optional<LanguageUnavailableReason> reason() const noexcept { return reason_; }

    friend bool operator==(const LanguageAvailability&, const LanguageAvailability&) = default;

private:
    explicit LanguageAvailability(std::optional<LanguageUnavailableReason> reason) : reason_(reason) {}
    std::optional<LanguageUnavailableReason> reason_;
};

}  // namespace voxwell::core
