// Whether the desktop app is in the foreground, and whether a processing stage may start: in the
// background only with a grace token (and Neural Engine stages only with background inference on).
// Each entry into the background steps an epoch; the last 20 transitions are logged. One mutex
// guards the state; any thread may call any operation; `now` is never called under the lock.
#pragma once

#include "VoxwellCore/base/DecodingError.h"
#include "VoxwellJSON/JSONValue.h"
#include "platform/Instant.h"
#include "platform/Uuid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace voxwell::core {

class AppActivity {
public:
    enum class TransitionKind { background, active, expired };

    struct Transition {
        TransitionKind kind;
        platform::Instant at;

        friend bool operator==(const Transition&, const Transition&) = default;
        /// {"at": seconds since 2001-01-01 UTC, "kind": text}.
        mcp::JSONValue toJSON() const;
        /// Throws DecodingError; both keys are required.
        static Transition fromJSON(const mcp::JSONValue& value, const CodingPath& at = CodingPath::root());
    };

    /// The state when a stage was allowed to start.
    struct Window {
        std::int64_t epoch = 0;
        bool inBackground = false;

        friend bool operator==(const Window&, const Window&) = default;
    };

    static constexpr std::size_t keptTransitions = 20;

    AppActivity(bool backgroundInference, bool ignoresStartRule, std::function<platform::Instant()> now);
    AppActivity(const AppActivity&) = delete;
    AppActivity& operator=(const AppActivity&) = delete;

    bool backgroundInference() const noexcept { return backgroundInference_; }
    bool ignoresStartRule() const noexcept { return ignoresStartRule_; }

    void enterBackground();
    void becomeActive();
    void armGrace(const platform::Uuid& token);
    /// Logs "expired" only when `token` is the one held.
    void graceExpired(const platform::Uuid& token);
    void graceEnded(const platform::Uuid& token);

    bool inBackground() const;
    std::int64_t epoch() const;
    bool hasGrace() const;
    bool mayStartStage(bool usesNeuralEngine = true) const;
    /// The window, decided and taken under one hold of the lock; none when the stage may not start.
    std::optional<Window> stageWindow(bool usesNeuralEngine) const;
    /// Taken in the foreground, and the app has not left it since.
    bool isForegroundClean(const Window& window) const;
    /// The logged transitions at or after `since`, oldest first.
    std::vector<Transition> transitions(platform::Instant since) const;

private:
    bool mayStartLocked(bool usesNeuralEngine) const;
    void logLocked(TransitionKind kind, platform::Instant at);

    const bool backgroundInference_;
    const bool ignoresStartRule_;
    const std::function<platform::Instant()> now_;

    mutable std::mutex mutex_;
    bool inBackground_ = false;
    std::int64_t epoch_ = 0;
    std::optional<platform::Uuid> grace_;
    std::deque<Transition> transitions_;
};

std::string_view rawValue(AppActivity::TransitionKind kind);
/// Exact and case-sensitive; any other text gives no value.
std::optional<AppActivity::TransitionKind> parseTransitionKind(std::string_view text);

}  // namespace voxwell::core
