/*
 * Tracks moves between foreground and background plus one grace token, and decides from them
 * whether a stage may start. A caller takes a window from stageWindow at the start and later
 * passes it to isForegroundClean, which compares its epoch with the current one. Operations on the
 * changing state lock the mutex themselves, while the Locked helpers expect it to be held already.
 */
#include "VoxwellCore/audio/AppActivity.h"

#include "VoxwellCore/base/JSONObjectReader.h"
#include "VoxwellCore/base/RawValueJSON.h"

namespace voxwell::core {

namespace {

/// Seconds from 1970-01-01 to 2001-01-01 UTC, the reference date of the stored form.
constexpr double referenceDate = 978'307'200.0;

// parseTransitionKind searches this list, so a kind missing here would be written by rawValue but
// refused on reading.
constexpr std::array<AppActivity::TransitionKind, 3> allTransitionKinds = {
    AppActivity::TransitionKind::background, AppActivity::TransitionKind::active, AppActivity::TransitionKind::expired};

}  // namespace

std::string_view rawValue(AppActivity::TransitionKind kind) {
    switch (kind) {
        case AppActivity::TransitionKind::background: return "background";
        case AppActivity::TransitionKind::active: return "active";
        case AppActivity::TransitionKind::expired: return "expired";
    }
    return "background";
}

std::optional<AppActivity::TransitionKind> parseTransitionKind(std::string_view text) {
    for (const auto kind : allTransitionKinds) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

mcp::JSONValue AppActivity::Transition::toJSON() const {
    // Instants count from 1970, so 978307260 is written as 60; fromJSON adds the same offset back.
    return mcp::JSONValue::object({{"kind", mcp::JSONValue(rawValue(kind))},
                                   {"at", mcp::JSONValue::number(at.secondsSince1970 - referenceDate)}});
}

AppActivity::Transition AppActivity::Transition::fromJSON(const mcp::JSONValue& value, const CodingPath& at) {
    const JSONObjectReader reader(value, at);
    const CodingPath kindPath = reader.path("kind");
    const TransitionKind kind = enumFromJSON(reader.required("kind", "String"), kindPath, "TransitionKind", &parseTransitionKind);
    return Transition{kind, platform::Instant{reader.number("at") + referenceDate}};
}

AppActivity::AppActivity(bool backgroundInference, bool ignoresStartRule, std::function<platform::Instant()> now)
    : backgroundInference_(backgroundInference), ignoresStartRule_(ignoresStartRule), now_(std::move(now)) {}

void AppActivity::logLocked(TransitionKind kind, platform::Instant at) {
    transitions_.push_back(Transition{kind, at});
    while (transitions_.size() > keptTransitions) transitions_.pop_front();
}

void AppActivity::enterBackground() {
    // The clock is read before locking because it is supplied from outside: if it called back into
    // this object, the mutex, which is not recursive, would be locked twice.
    const platform::Instant t = now_();
    const std::lock_guard lock(mutex_);
    // A repeated call changes nothing, so the epoch counts real entries and not notifications.
    if (inBackground_) return;
    inBackground_ = true;
    ++epoch_;
    logLocked(TransitionKind::background, t);
}

void AppActivity::becomeActive() {
    const platform::Instant t = now_();
    const std::lock_guard lock(mutex_);
    if (!inBackground_) return;
    // The epoch stays put, since entering the background already stepped it. A held grace token
    // also survives the return.
    inBackground_ = false;
    logLocked(TransitionKind::active, t);
}

void AppActivity::armGrace(const platform::Uuid& token) {
    const std::lock_guard lock(mutex_);
    // A new token replaces the old one, so a late expiry or end for the old token no longer
    // matches and is ignored.
    grace_ = token;
}

void AppActivity::graceExpired(const platform::Uuid& token) {
    const platform::Instant t = now_();
    const std::lock_guard lock(mutex_);
    // An empty grace_ differs from every token, so an expiry that arrives after graceEnded logs
    // nothing.
    if (grace_ != token) return;
    grace_.reset();
    logLocked(TransitionKind::expired, t);
}

void AppActivity::graceEnded(const platform::Uuid& token) {
    const std::lock_guard lock(mutex_);
    if (grace_ == token) grace_.reset();
}

bool AppActivity::inBackground() const {
    const std::lock_guard lock(mutex_);
    return inBackground_;
}

std::int64_t AppActivity::epoch() const {
    const std::lock_guard lock(mutex_);
    return epoch_;
}

bool AppActivity::hasGrace() const {
    const std::lock_guard lock(mutex_);
    return grace_.has_value();
}

bool AppActivity::mayStartLocked(bool usesNeuralEngine) const {
    // The exemption skips both tests below, so an exempt instance needs no token even in the
    // background.
    if (!inBackground_ || ignoresStartRule_) return true;
    if (!backgroundInference_ && usesNeuralEngine) return false;
    return grace_.has_value();
}

bool AppActivity::mayStartStage(bool usesNeuralEngine) const {
    const std::lock_guard lock(mutex_);
    return mayStartLocked(usesNeuralEngine);
}

std::optional<AppActivity::Window> AppActivity::stageWindow(bool usesNeuralEngine) const {
    const std::lock_guard lock(mutex_);
    if (!mayStartLocked(usesNeuralEngine)) return std::nullopt;
    return Window{epoch_, inBackground_};
}

bool AppActivity::isForegroundClean(const Window& window) const {
    // The epoch alone would miss this case: a window taken in the background at epoch 5 still
    // matches after the app returns, because returning does not step it.
    if (window.inBackground) return false;
    const std::lock_guard lock(mutex_);
    return !inBackground_ && epoch_ == window.epoch;
}

std::vector<AppActivity::Transition> AppActivity::transitions(platform::Instant since) const {
    const std::lock_guard lock(mutex_);
    std::vector<Transition> result;
    // Entries are in the order the lock was taken, and their times were read before it, so each
    // one is tested instead of stopping at the first match.
    for (const Transition& transition : transitions_) {
        if (transition.at >= since) result.push_back(transition);
    }
    return result;
}

}  // namespace voxwell::core
