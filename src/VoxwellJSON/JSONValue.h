// One JSON value (boolean, integer, number, string, array, object or null), its strict reader and
// its writer. Every JSON text the system reads or writes goes through this type. A plain value: any
// thread may use its own copies; const access from several threads at once is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace voxwell::mcp {

/// A text that is not one valid JSON value (syntax, invalid UTF-8, nesting deeper than the limit).
class JSONParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JSONWriteOptions {
    /// Object members in sorted key order (UTF-8 byte order); false keeps each object's own order.
    bool sortKeys = true;
    /// Indented by two spaces per level, one element or member per line, "key" : value; empty
    /// arrays and objects stay [] and {}. No line break at the end.
    bool pretty = false;
    /// Every "/" in a text as "\/" (what some stored records expect); the protocol leaves it as it is.
    bool escapeSlashes = false;
};

class JSONValue {
public:
    enum class Kind { boolean, integer, number, string, array, object, null };

    using Array = std::vector<JSONValue>;
    class Object;

    /// Nesting deeper than this (arrays and objects inside each other) is a parse error.
    static constexpr std::size_t maximumDepth = 512;

    JSONValue() noexcept;
    JSONValue(std::nullptr_t) noexcept;
    // Only exactly `bool`: a pointer or an integer must not turn into a boolean.
    template <typename B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    JSONValue(B value) noexcept : storage_(value) {}
    // Every integer type but bool and the character types: an integer, except that an unsigned
    // 64-bit amount beyond the int64 range becomes the nearest number.
    template <typename I,
              std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char> &&
                                   !std::is_same_v<I, char8_t> && !std::is_same_v<I, char16_t> &&
                                   !std::is_same_v<I, char32_t> && !std::is_same_v<I, wchar_t>,
                               int> = 0>
    JSONValue(I value) noexcept : storage_(std::int64_t{0}) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            *this = fromUnsigned(static_cast<std::uint64_t>(value));
        } else {
            storage_ = static_cast<std::int64_t>(value);
        }
    }
    JSONValue(std::string value) noexcept;
    JSONValue(std::string_view value);
    JSONValue(const char* value);
    JSONValue(Array value);
    JSONValue(Object value);

    JSONValue(const JSONValue& other);
    JSONValue(JSONValue&& other) noexcept;
    JSONValue& operator=(const JSONValue& other);
    JSONValue& operator=(JSONValue&& other) noexcept;
    ~JSONValue();

    /// A number (floating point); there is no implicit conversion from double on purpose.
    static JSONValue number(double value) noexcept;
    /// An integer when it fits in int64, otherwise the nearest number.
    static JSONValue fromUnsigned(std::uint64_t value) noexcept;
    /// An object from members; a repeated key keeps the last value (at the first key's place).
    /// An initializer list can only be copied from: build large values with Object::set and moves.
    static JSONValue object(std::initializer_list<std::pair<std::string, JSONValue>> members);
    static JSONValue array(std::initializer_list<JSONValue> elements);

    /// Reads one JSON text (RFC 8259, whitespace around allowed). Integer literals that fit in
    /// int64 are integers, every other number is a number. In an object a repeated key keeps its
    /// last value. Throws JSONParseError on anything else, a NUL byte anywhere included.
    static JSONValue parse(std::string_view bytes);

    Kind kind() const noexcept;
    bool isNull() const noexcept { return kind() == Kind::null; }

    // Views that never fail: nothing (or nullptr) when the value is of another kind.
    /// The member named `key` of an object; nullptr when absent or not an object.
    const JSONValue* member(std::string_view key) const noexcept;
    std::optional<bool> boolValue() const noexcept;
    /// An integer's value, or a number's when it is integral and -9e15 < x < 9e15.
    std::optional<std::int64_t> intValue() const noexcept;
    /// An integer's value, or a number's when its value is exactly an int64: the reader of every
    /// stored record's integer fields. A parsed number is judged on its text, not on the double it
    /// rounds to: 1.0, 1e2, 100e-2, -0.0 and 9007199254740993.0 are exact (the last although its
    /// double is 9007199254740992); 1.5, 1.0000000000000001, 1e19 and -9223372036854775809 are not.
    /// A number built from a double is judged on that double, its whole value: integral and within
    /// [-2^63, 2^63). (Above 2^53 the shortest text it is written as may denote another integer,
    /// which is what reading that text gives.) Every other view, and equality, read the double.
    std::optional<std::int64_t> exactIntValue() const noexcept;
    /// A number's value, or an integer's as the nearest double.
    std::optional<double> doubleValue() const noexcept;
    std::optional<std::string_view> stringValue() const noexcept;
    const Array* arrayValue() const noexcept;
    const Object* objectValue() const noexcept;
    /// For building and taking apart values in place (moving a large member out, for example).
    Array* mutableArray() noexcept;
    Object* mutableObject() noexcept;

    /// Compact JSON with sorted keys; "null" if the value cannot be written (nested too deep).
    /// Texts escape only quotation mark, backslash and control characters ("/" stays as it is);
    /// ill-formed UTF-8 in a text is written as U+FFFD. Numbers take the shortest form that reads
    /// back as the same double, with ".0" added to an integral one so that it stays a number.
    std::string encoded() const;
    std::string encoded(const JSONWriteOptions& options) const;

    /// Same kind and equal contents: an integer never equals a number, NaN equals nothing, strings
    /// are equal when canonically equivalent, objects ignore member order.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    // A number's double and, when its value is exactly an int64, that integer (from its text when
    // parsed, from the double when built). It takes no more room than a string, so carrying the
    // integer leaves every value as small as it was.
    struct Number {
        double value;
        std::optional<std::int64_t> exactInt;
    };
    static_assert(sizeof(Number) <= sizeof(std::string));
    explicit JSONValue(Number number) noexcept : storage_(number) {}
    /// A parsed number: the double the reader made of `text`, and the int64 the text denotes, if any.
    static JSONValue parsedNumber(double value, std::string_view text) noexcept;

    using Storage = std::variant<bool, std::int64_t, Number, std::string, std::unique_ptr<Array>,
                                 std::unique_ptr<Object>, std::nullptr_t>;
    Storage storage_;
};

/// Object members in insertion order, each key once: keys match as texts do, so canonically
/// equivalent keys are one key (the first spelling is kept). Large objects keep a hash index, so
/// building and reading them stays linear.
class JSONValue::Object {
public:
    using Member = std::pair<std::string, JSONValue>;
    using const_iterator = std::vector<Member>::const_iterator;

    Object() = default;
    Object(std::initializer_list<Member> members);

    /// Adds the member, or replaces the value of an existing key in place (its position is kept).
    void set(std::string key, JSONValue value);
    /// Removes the member named `key`; false when there was none.
    bool erase(std::string_view key);
    const JSONValue* find(std::string_view key) const noexcept;
    JSONValue* find(std::string_view key) noexcept;
    bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }

    std::size_t size() const noexcept { return members_.size(); }
    bool empty() const noexcept { return members_.empty(); }
    const_iterator begin() const noexcept { return members_.begin(); }
    const_iterator end() const noexcept { return members_.end(); }
    const std::vector<Member>& members() const noexcept { return members_; }

    /// The same keys with equal values, in any order.
    friend bool operator==(const Object& a, const Object& b);

private:
    friend class JSONValue;
    std::size_t indexOf(std::string_view key) const noexcept;
    void rebuildIndex();
    void indexMember(std::size_t position);

    std::vector<Member> members_;
    // Open-addressing hash table of member positions (position + 1; 0 marks a free slot), kept up
    // to date by set() once the object is larger than a linear search likes. Empty for small objects.
    std::vector<std::uint32_t> slots_;
    // Whether any key is not ASCII: until one is, keys match by their bytes alone.
    bool hasNonASCIIKey_ = false;
};

}  // namespace voxwell::mcp
