// How a language model chooses the next token: nucleus sampling with a seed, or always the most
// likely token. A plain value: any thread.
#pragma once

#include <cstdint>
#include <variant>

namespace voxwell::core {

namespace Sampling {

/// Sampling from the smallest set of most likely tokens whose probabilities reach
/// `probabilityThreshold`, reproducible for one seed.
struct Random {
    double probabilityThreshold = 0;
    std::uint64_t seed = 0;

    friend bool operator==(const Random&, const Random&) = default;
};

struct Greedy {
    friend bool operator==(const Greedy&, const Greedy&) = default;
};

}  // namespace Sampling

using GenerationSampling = std::variant<Sampling::Random, Sampling::Greedy>;

}  // namespace voxwell::core
