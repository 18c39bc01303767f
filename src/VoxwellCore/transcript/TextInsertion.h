// Inserting text at a selection of a text being edited, with the cursor placed after it.
// Positions are UTF-16 offsets, as text views count them. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace voxwell::core::TextInsertion {

/// The stretch [lower, upper) of the existing text, in UTF-16 code units.
struct Selection {
    std::size_t lower = 0;
    std::size_t upper = 0;
};

struct Result {
    std::string text;
    /// UTF-16 offset right after the inserted text.
    std::size_t cursor = 0;

    friend bool operator==(const Result&, const Result&) = default;
};

/// Replaces the selection with `inserted`. No selection, one reaching past the end, one running
/// backwards, or one whose ends are not character boundaries inserts at the end instead.
Result insert(std::string_view inserted, std::string_view existing, std::optional<Selection> selection);

}  // namespace voxwell::core::TextInsertion
