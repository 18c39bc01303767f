// Every text the summariser sends to a language model, the user's guidance (checks, cleaning,
// quoting, hash), the deterministic seeds and the numbers that shape each call. Pure functions over
// constant texts: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/contracts/GenerationSampling.h"

namespace voxwell::core {

namespace SummaryPrompts {

/// What is wrong with a guidance text, after normalisation.
enum class GuidanceProblem { empty, tooLong, tooManyLines };

inline constexpr int promptVersion = 4;
inline constexpr std::size_t guidanceCharacterLimit = 1000;
inline constexpr std::size_t guidanceLineLimit = 20;
inline constexpr std::size_t guidanceByteLimit = 4096;
inline constexpr double temperature = 0.4;
inline constexpr double retryTemperature = 0.7;
inline constexpr double probabilityThreshold = 0.9;
inline constexpr std::int64_t titleAnswerTokens = 40;
inline constexpr std::uint64_t fallbackRunSeed = 0x5EED5EED5EED5EEDULL;
/// Stands in for the user's guidance in the draft instructions.
extern const std::string_view defaultGuidance;
/// The sentence put in front of framed instructions.
extern const std::string_view framingSentence;

// Instructions. `language` is a language code ("de"); `guidance` the user's text before cleaning.
std::string notesInstructions(const std::optional<std::string>& language, bool framed,
                              const std::optional<std::string>& guidance);
std::string combineInstructions(const std::optional<std::string>& language, bool framed,
                                const std::optional<std::string>& guidance);
std::string labelledDraftInstructions(const std::optional<std::string>& language, bool framed,
                                      const std::optional<std::string>& guidance);
std::string guidedDraftInstructions(const std::optional<std::string>& language, bool framed,
                                    const std::optional<std::string>& guidance);
std::string titleInstructions(const std::optional<std::string>& language);

// Prompts.
std::string notesPrompt(std::string_view renderedLines);
std::string combinePrompt(const std::vector<std::string>& notes);
/// Serves the labelled and the guided draft.
std::string draftPrompt(const std::vector<std::string>& notes);
std::string titlePrompt(const std::vector<std::string>& notes);

// Pieces of the instructions.
/// The language sentence; a code without an English name (or none) asks for the conversation's language.
std::string languageLine(const std::optional<std::string>& language);
/// Between straight double quotes, with every kind of double quote inside made an apostrophe.
std::string quoteGuidance(std::string_view text);
/// Empty without effective guidance.
std::string notesGuidanceLine(const std::optional<std::string>& guidance);
/// The user's quoted guidance, or the default one, and how to follow it.
std::string guidanceBlock(const std::optional<std::string>& guidance, bool guided);

// Guidance.
/// Line breaks made "\n", tabs spaces, controls and invisible format scalars dropped, runs of
/// variation selectors cut to their first, whitespace trimmed from both ends.
std::string normaliseGuidance(std::string_view text);
std::size_t guidanceLineCount(std::string_view text);
/// Nothing when the text is acceptable.
std::optional<GuidanceProblem> guidanceProblem(std::string_view text);
/// Normalised and cut to 20 lines, 1000 characters and 4096 UTF-8 bytes.
std::string cleanGuidance(std::string_view text);
/// The cleaned guidance, unless it is empty or the default guidance.
std::optional<std::string> effectiveGuidance(const std::optional<std::string>& guidance);

// Seeds and sampling.
/// The number spelt by the first 16 hex digits after the fingerprint's first ":", or the fallback.
std::uint64_t seed(std::string_view fingerprint);
/// The k-th output of splitmix64 started from the run seed (k counts from 1).
std::uint64_t callSeed(std::uint64_t runSeed, std::uint64_t k);
/// The first output of splitmix64 started from seed xor 0xD1B54A32D192ED03.
std::uint64_t retrySeed(std::uint64_t seed);
/// Nucleus sampling with the probability threshold and the seed.
GenerationSampling sampling(std::uint64_t seed);
/// context / 4, within 500 to 1200.
std::int64_t draftAnswerTokens(std::int64_t contextSize);

}  // namespace SummaryPrompts

/// "p1:" and 16 hex digits of SHA-256 of the effective guidance; nothing without one.
std::optional<std::string> promptHash(const std::optional<std::string>& guidance);

}  // namespace voxwell::core
