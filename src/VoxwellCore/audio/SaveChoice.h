// One save the buffer can offer: the last so many minutes, or all it holds of the last hour (its
// minutes the span of that audio, rounded up). A plain value; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>

namespace voxwell::core {

namespace Save {

struct Last {
    std::int64_t minutes = 0;
    friend bool operator==(const Last&, const Last&) = default;
};

struct All {
    std::int64_t minutes = 0;
    friend bool operator==(const All&, const All&) = default;
};

}  // namespace Save

using SaveChoice = std::variant<Save::Last, Save::All>;

}  // namespace voxwell::core

template <>
struct std::hash<voxwell::core::Save::Last> {
    std::size_t operator()(const voxwell::core::Save::Last& last) const noexcept { return std::hash<std::int64_t>{}(last.minutes); }
};
template <>
struct std::hash<voxwell::core::Save::All> {
    std::size_t operator()(const voxwell::core::Save::All& all) const noexcept { return ~std::hash<std::int64_t>{}(all.minutes); }
};
