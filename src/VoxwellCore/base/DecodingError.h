// The core's one error for stored or received JSON that does not have the expected form: what went
// wrong, where (the coding path from the root) and a description. Every record reader of the core
// throws it; a plain value, any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace voxwell::core {

/// One step of a coding path: an object member's key, or an array element's index.
struct CodingKey {
    std::string name;                  // the key; empty for an array element
    std::optional<std::size_t> index;  // the element's index; none for a key

    friend bool operator==(const CodingKey&, const CodingKey&) = default;
};

/// Where a value lies while it is being read, as a chain up to the root that lives on the reader's
/// stack: a good value costs no strings; the path is turned into keys only when reading fails.
struct CodingPath {
    const CodingPath* parent = nullptr;
    std::string_view key;  // empty for an array element (and for the root)
    std::size_t index = 0;
    bool isElement = false;

    /// The root: an empty path, or one whose first step is `rootKey`.
    static CodingPath root(std::string_view rootKey = {}) { return CodingPath{nullptr, rootKey, 0, false}; }
    CodingPath operator/(std::string_view child) const { return CodingPath{this, child, 0, false}; }
    CodingPath operator[](std::size_t element) const { return CodingPath{this, {}, element, true}; }

    /// The steps from the root, the root's own key first when it has one.
    std::vector<CodingKey> keys() const;
    /// "turns[2].range.end"; "" for the bare root.
    std::string text() const;
};

class DecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, std::vector<CodingKey> codingPath, std::string description);
    DecodingError(Kind kind, const CodingPath& at, std::string description)
        : DecodingError(kind, at.keys(), std::move(description)) {}

    Kind kind() const noexcept { return kind_; }
    const std::vector<CodingKey>& codingPath() const noexcept { return codingPath_; }
    const std::string& description() const noexcept { return description_; }
    /// The coding path as one text, as CodingPath::text writes it.
    std::string pathText() const;

    // The usual failures, with their usual descriptions.
    static DecodingError keyNotFound(const CodingPath& object, std::string_view key);
    static DecodingError typeMismatch(const CodingPath& at, std::string_view expected);
    static DecodingError valueNotFound(const CodingPath& at, std::string_view expected);
    static DecodingError dataCorrupted(const CodingPath& at, std::string description);

private:
    Kind kind_;
    std::vector<CodingKey> codingPath_;
    std::string description_;
};

std::string_view rawValue(DecodingError::Kind kind);

/// Steps as one text: keys joined by ".", indices as "[n]".
std::string codingPathText(const std::vector<CodingKey>& keys);

}  // namespace voxwell::core
