// Detects an answer of a language model that has started repeating itself, and says where the
// useful part ends: a normalised sentence that recurs, or a stretch of text repeated back to back
// at the end. A guard is an immutable value: any thread may share and use it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core {

class RepetitionGuard {
public:
    /// Which check found the repetition.
    enum class Kind { sentence, run };

    struct Hit {
        Kind kind;
        /// The text up to where the repetition starts for the second time, end trimmed.
        std::string kept;

        friend bool operator==(const Hit& a, const Hit& b);
    };

    /// What a generator reports: the answer (cut at a hit) and the kind of repetition found.
    struct Watched {
        std::string text;
        std::optional<Kind> repetition;

        friend bool operator==(const Watched& a, const Watched& b);
    };

    /// sentenceRepeats and runRepeats are raised to at least 2, minRunLength to at least 1;
    /// minSentenceLength is kept as given.
    RepetitionGuard(bool isEnabled, std::int64_t minSentenceLength, std::int64_t sentenceRepeats,
                    std::int64_t minRunLength, std::int64_t runRepeats) noexcept;

    /// Enabled; sentences of 20 characters 3 times; runs of 40 characters 3 times.
    static RepetitionGuard standard() noexcept { return {true, 20, 3, 40, 3}; }
    /// The standard values, disabled.
    static RepetitionGuard off() noexcept { return {false, 20, 3, 40, 3}; }

    bool isEnabled() const noexcept { return isEnabled_; }
    std::int64_t minSentenceLength() const noexcept { return minSentenceLength_; }
    std::int64_t sentenceRepeats() const noexcept { return sentenceRepeats_; }
    std::int64_t minRunLength() const noexcept { return minRunLength_; }
    std::int64_t runRepeats() const noexcept { return runRepeats_; }

    /// Nothing when disabled or for an empty text; else the sentence check, then the run check.
    std::optional<Hit> check(std::string_view text) const;
    /// A normalised sentence of at least minSentenceLength characters that has occurred
    /// sentenceRepeats times, anywhere; ignores isEnabled.
    std::optional<Hit> sentenceHit(std::string_view text) const;
    /// A unit of at least minRunLength characters repeated runRepeats times at the end of the text,
    /// every whitespace run read as one space; ignores isEnabled.
    std::optional<Hit> runHit(std::string_view text) const;

    /// Reads a stream of growing answer texts (each element the whole answer so far) from `next`,
    /// which gives nothing at the end and throws when the stream fails. Checks every element in
    /// full; at the first hit stops reading and gives the kept text.
    Watched watch(const std::function<std::optional<std::string>()>& next) const;

    friend bool operator==(const RepetitionGuard&, const RepetitionGuard&) = default;

private:
    bool isEnabled_;
    std::int64_t minSentenceLength_;
    std::int64_t sentenceRepeats_;
    std::int64_t minRunLength_;
    std::int64_t runRepeats_;
};

inline std::string_view rawValue(RepetitionGuard::Kind kind) {
    switch (kind) {
        case RepetitionGuard::Kind::sentence: return "sentence";
        case RepetitionGuard::Kind::run: return "run";
    }
    return {};
}

inline std::optional<RepetitionGuard::Kind> parseRepetitionGuardKind(std::string_view text) {
    if (text == "sentence") return RepetitionGuard::Kind::sentence;
    if (text == "run") return RepetitionGuard::Kind::run;
    return std::nullopt;
}

}  // namespace voxwell::core
