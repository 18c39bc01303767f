#include "VoxwellJSON/JSONValue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/Saturating.h"
#include "platform/Unicode.h"

namespace voxwell::mcp {

namespace {

// Below this many members a linear search beats hashing.
constexpr std::size_t indexThreshold = 12;

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Texts, keys included, are equal when canonically equivalent; ASCII texts only when byte-equal.
bool textsEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isASCII(a) && isASCII(b)) return false;
    return platform::canonicallyEqual(a, b);
}

// Object keys match as texts do. Lookups cannot fail: out of memory for the normal forms, a key
// matches only its own bytes.
bool keysEqual(std::string_view a, std::string_view b) noexcept {
    try {
        return textsEqual(a, b);
    } catch (...) {
        return a == b;
    }
}

// Canonically equivalent keys hash alike: a non-ASCII key is hashed in its NFC form (which may be
// ASCII, as for KELVIN SIGN and "K").
std::size_t keyHash(std::string_view key) noexcept {
    if (isASCII(key)) return std::hash<std::string_view>{}(key);
    try {
        return std::hash<std::string_view>{}(platform::nfc(key));
    } catch (...) {
        return std::hash<std::string_view>{}(key);
    }
}

}  // namespace

// Object

JSONValue::Object::Object(std::initializer_list<Member> members) {
    members_.reserve(members.size());
    for (const auto& member : members) set(member.first, member.second);
}

std::size_t JSONValue::Object::indexOf(std::string_view key) const noexcept {
    // Two ASCII texts are equivalent only when their bytes are equal, so the common case of an
    // all-ASCII object asked for an ASCII key needs no normal forms.
    const bool bytesOnly = !hasNonASCIIKey_ && isASCII(key);
    const auto matches = [&](std::string_view stored) { return bytesOnly ? stored == key : keysEqual(stored, key); };
    if (slots_.empty()) {
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (matches(members_[i].first)) return i;
        }
        return members_.size();
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = keyHash(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = slots_[slot];
        if (entry == 0) return members_.size();
        if (matches(members_[entry - 1].first)) return entry - 1;
    }
}

void JSONValue::Object::indexMember(std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = keyHash(members_[position].first) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(position + 1);
}

void JSONValue::Object::rebuildIndex() {
    slots_.clear();
    if (members_.size() <= indexThreshold) return;
    std::size_t capacity = 32;
    while (capacity < members_.size() * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    for (std::size_t i = 0; i < members_.size(); ++i) indexMember(i);
}

void JSONValue::Object::set(std::string key, JSONValue value) {
    const std::size_t position = indexOf(key);
    if (position < members_.size()) {
        members_[position].second = std::move(value);
        return;
    }
    if (!hasNonASCIIKey_ && !isASCII(key)) hasNonASCIIKey_ = true;
    members_.emplace_back(std::move(key), std::move(value));
    // Keep the table at most half full; growing doubles it, so building stays linear.
    if (members_.size() > indexThreshold && members_.size() * 2 <= slots_.size()) {
        indexMember(members_.size() - 1);
    } else if (members_.size() > indexThreshold) {
        rebuildIndex();
    }
}

bool JSONValue::Object::erase(std::string_view key) {
    const std::size_t position = indexOf(key);
    if (position >= members_.size()) return false;
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(position));
    rebuildIndex();
    return true;
}

const JSONValue* JSONValue::Object::find(std::string_view key) const noexcept {
    const std::size_t position = indexOf(key);
    return position < members_.size() ? &members_[position].second : nullptr;
}

JSONValue* JSONValue::Object::find(std::string_view key) noexcept {
    const std::size_t position = indexOf(key);
    return position < members_.size() ? &members_[position].second : nullptr;
}

// Construction, copying and teardown

JSONValue::JSONValue() noexcept : storage_(nullptr) {}
JSONValue::JSONValue(std::nullptr_t) noexcept : storage_(nullptr) {}
JSONValue::JSONValue(std::string value) noexcept : storage_(std::move(value)) {}
JSONValue::JSONValue(std::string_view value) : storage_(std::string(value)) {}
JSONValue::JSONValue(const char* value) : storage_(std::string(value)) {}
JSONValue::JSONValue(Array value) : storage_(std::make_unique<Array>(std::move(value))) {}
JSONValue::JSONValue(Object value) : storage_(std::make_unique<Object>(std::move(value))) {}

namespace {

// A double's value as an int64 when it is integral and in [-2^63, 2^63), which holds every double
// that converts exactly; the range test comes first because converting anything outside it is
// undefined. NaN fails both comparisons.
std::optional<std::int64_t> exactIntegerOfDouble(double value) noexcept {
    constexpr double limit = 9223372036854775808.0;
    if (value >= -limit && value < limit && std::trunc(value) == value) return static_cast<std::int64_t>(value);
    return std::nullopt;
}

}  // namespace

JSONValue JSONValue::number(double value) noexcept { return JSONValue(Number{value, exactIntegerOfDouble(value)}); }

JSONValue JSONValue::fromUnsigned(std::uint64_t value) noexcept {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return JSONValue(static_cast<std::int64_t>(value));
    }
    return number(static_cast<double>(value));
}

JSONValue JSONValue::object(std::initializer_list<std::pair<std::string, JSONValue>> members) {
    return JSONValue(Object(members));
}

JSONValue JSONValue::array(std::initializer_list<JSONValue> elements) { return JSONValue(Array(elements)); }

namespace {

bool isContainer(const JSONValue& value) {
    const auto kind = value.kind();
    return kind == JSONValue::Kind::array || kind == JSONValue::Kind::object;
}

}  // namespace

// Copies container by container with an explicit work list, so the depth of a value never becomes
// the depth of the call stack.
JSONValue::JSONValue(const JSONValue& other) : storage_(nullptr) {
    // Copies a scalar's payload; false for a container, which is left for the work list.
    const auto copyScalar = [](const JSONValue& from, JSONValue& to) {
        switch (from.kind()) {
            case Kind::boolean: to.storage_ = std::get<bool>(from.storage_); return true;
            case Kind::integer: to.storage_ = std::get<std::int64_t>(from.storage_); return true;
            case Kind::number: to.storage_ = std::get<Number>(from.storage_); return true;
            case Kind::string: to.storage_ = std::get<std::string>(from.storage_); return true;
            case Kind::null: to.storage_ = nullptr; return true;
            case Kind::array:
            case Kind::object: return false;
        }
        return false;
    };
    if (copyScalar(other, *this)) return;

    struct Pending {
        const JSONValue* from;
        JSONValue* to;
    };
    std::vector<Pending> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        // The targets of the children are in place before any of them is filled in, so the
        // pointers on the work list stay valid.
        if (const Array* source = from->arrayValue()) {
            auto target = std::make_unique<Array>(source->size());
            for (std::size_t i = 0; i < source->size(); ++i) {
                if (!copyScalar((*source)[i], (*target)[i])) pending.push_back({&(*source)[i], &(*target)[i]});
            }
            to->storage_ = std::move(target);
        } else if (const Object* source = from->objectValue()) {
            auto target = std::make_unique<Object>();
            target->members_.reserve(source->members_.size());
            for (const auto& member : source->members_) target->members_.emplace_back(member.first, JSONValue());
            target->slots_ = source->slots_;
            target->hasNonASCIIKey_ = source->hasNonASCIIKey_;
            for (std::size_t i = 0; i < source->members_.size(); ++i) {
                const JSONValue& child = source->members_[i].second;
                JSONValue& copy = target->members_[i].second;
                if (!copyScalar(child, copy)) pending.push_back({&child, &copy});
            }
            to->storage_ = std::move(target);
        }
    }
}

JSONValue::JSONValue(JSONValue&& other) noexcept : storage_(std::move(other.storage_)) { other.storage_ = nullptr; }

JSONValue& JSONValue::operator=(const JSONValue& other) {
    if (this != &other) *this = JSONValue(other);
    return *this;
}

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept {
    if (this != &other) {
        // The old contents go through the destructor's flat teardown.
        JSONValue old(std::move(*this));
        storage_ = std::move(other.storage_);
        other.storage_ = nullptr;
    }
    return *this;
}

// Destroying nested containers recursively would let a deep value overflow the stack: children that
// are containers are first moved out onto a work list, so each container dies with flat children.
JSONValue::~JSONValue() {
    const auto hoistChildren = [](JSONValue& value, std::vector<JSONValue>& work) {
        if (auto* array = value.mutableArray()) {
            for (auto& element : *array) {
                if (isContainer(element)) work.push_back(std::move(element));
            }
        } else if (auto* object = value.mutableObject()) {
            for (auto& member : object->members_) {
                if (isContainer(member.second)) work.push_back(std::move(member.second));
            }
        }
    };
    if (!isContainer(*this)) return;
    bool nested = false;
    if (const auto* array = arrayValue()) {
        nested = std::any_of(array->begin(), array->end(), isContainer);
    } else if (const auto* object = objectValue()) {
        nested = std::any_of(object->begin(), object->end(), [](const auto& m) { return isContainer(m.second); });
    }
    if (!nested) return;
    try {
        std::vector<JSONValue> work;
        hoistChildren(*this, work);
        while (!work.empty()) {
            JSONValue value = std::move(work.back());
            work.pop_back();
            hoistChildren(value, work);
        }
    } catch (...) {
        // Out of memory for the work list: fall back to ordinary destruction.
    }
}

// Views

JSONValue::Kind JSONValue::kind() const noexcept { return static_cast<Kind>(storage_.index()); }

const JSONValue* JSONValue::member(std::string_view key) const noexcept {
    const Object* object = objectValue();
    return object ? object->find(key) : nullptr;
}

std::optional<bool> JSONValue::boolValue() const noexcept {
    if (const auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::intValue() const noexcept {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return *value;
    if (const auto* number = std::get_if<Number>(&storage_)) {
        // The bound keeps the conversion exact and defined; NaN fails every comparison.
        constexpr double bound = 9e15;
        const double value = number->value;
        if (value > -bound && value < bound && std::trunc(value) == value) {
            return static_cast<std::int64_t>(value);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::exactIntValue() const noexcept {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return *value;
    if (const auto* number = std::get_if<Number>(&storage_)) return number->exactInt;
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const noexcept {
    if (const auto* number = std::get_if<Number>(&storage_)) return number->value;
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<std::string_view> JSONValue::stringValue() const noexcept {
    if (const auto* value = std::get_if<std::string>(&storage_)) return std::string_view(*value);
    return std::nullopt;
}

const JSONValue::Array* JSONValue::arrayValue() const noexcept {
    if (const auto* value = std::get_if<std::unique_ptr<Array>>(&storage_)) return value->get();
    return nullptr;
}

const JSONValue::Object* JSONValue::objectValue() const noexcept {
    if (const auto* value = std::get_if<std::unique_ptr<Object>>(&storage_)) return value->get();
    return nullptr;
}

JSONValue::Array* JSONValue::mutableArray() noexcept {
    if (auto* value = std::get_if<std::unique_ptr<Array>>(&storage_)) return value->get();
    return nullptr;
}

JSONValue::Object* JSONValue::mutableObject() noexcept {
    if (auto* value = std::get_if<std::unique_ptr<Object>>(&storage_)) return value->get();
    return nullptr;
}

// Equality

namespace {

using PendingPairs = std::vector<std::pair<const JSONValue*, const JSONValue*>>;

// Pairs up the members of two objects; false when their key sets differ.
bool pairMembers(const JSONValue::Object& left, const JSONValue::Object& right, PendingPairs& pending) {
    if (left.size() != right.size()) return false;
    for (const auto& [key, value] : left) {
        const JSONValue* other = right.find(key);
        if (!other) return false;
        pending.emplace_back(&value, other);
    }
    return true;
}

// Equality of two values of the same kind when it is a scalar; nothing for a container.
std::optional<bool> scalarsEqual(const JSONValue& x, const JSONValue& y) {
    switch (x.kind()) {
        case JSONValue::Kind::boolean: return x.boolValue() == y.boolValue();
        case JSONValue::Kind::integer: return x.intValue() == y.intValue();
        case JSONValue::Kind::number: return *x.doubleValue() == *y.doubleValue();  // IEEE: NaN != NaN
        case JSONValue::Kind::string: return textsEqual(*x.stringValue(), *y.stringValue());
        case JSONValue::Kind::null: return true;
        case JSONValue::Kind::array:
        case JSONValue::Kind::object: return std::nullopt;
    }
    return std::nullopt;
}

// Walks both values with a work list for the same reason the destructor does.
bool allEqual(PendingPairs pending) {
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->kind() != y->kind()) return false;
        if (const auto equal = scalarsEqual(*x, *y)) {
            if (!*equal) return false;
        } else if (const auto* left = x->arrayValue()) {
            const auto& right = *y->arrayValue();
            if (left->size() != right.size()) return false;
            for (std::size_t i = 0; i < left->size(); ++i) pending.emplace_back(&(*left)[i], &right[i]);
        } else if (!pairMembers(*x->objectValue(), *y->objectValue(), pending)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool operator==(const JSONValue& a, const JSONValue& b) {
    if (a.kind() != b.kind()) return false;
    if (const auto equal = scalarsEqual(a, b)) return *equal;
    return allEqual({{&a, &b}});
}

bool operator==(const JSONValue::Object& a, const JSONValue::Object& b) {
    PendingPairs pending;
    return pairMembers(a, b, pending) && allEqual(std::move(pending));
}

// Reading

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The int64 a number's text denotes exactly, if any, decided on its digits and exponent alone (its
// double may have been rounded either way). One pass, and no exponent is too large to judge:
// 100e-2 is 1, 0e99999999999 is 0, 1e-99999 has a fraction. The lexer has checked the grammar;
// the decimal point may be the locale's, so any one character between the digits counts as one.
std::optional<std::int64_t> exactIntegerOfText(std::string_view text) noexcept {
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    const std::size_t integerBegin = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    const std::string_view integerDigits = text.substr(integerBegin, at - integerBegin);
    std::string_view fractionDigits;
    if (at < text.size() && text[at] != 'e' && text[at] != 'E') {
        const std::size_t fractionBegin = ++at;
        while (at < text.size() && isDigit(text[at])) ++at;
        fractionDigits = text.substr(fractionBegin, at - fractionBegin);
    }
    std::int64_t exponent = 0;
    if (at < text.size()) {
        ++at;  // e or E
        const bool negativeExponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        for (; at < text.size() && isDigit(text[at]); ++at) {
            exponent = platform::saturatingAdd(platform::saturatingMultiply(exponent, 10), text[at] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (at != text.size() || integerDigits.empty()) return std::nullopt;

    // The digits as one sequence, the point left out: digit k stands for 10^(integer digits - 1 - k).
    const std::size_t count = integerDigits.size() + fractionDigits.size();
    const auto digit = [&](std::size_t k) {
        return k < integerDigits.size() ? integerDigits[k] : fractionDigits[k - integerDigits.size()];
    };
    std::size_t first = 0;
    while (first < count && digit(first) == '0') ++first;
    if (first == count) return 0;  // zero, whatever its sign and exponent
    std::size_t last = count - 1;
    while (digit(last) == '0') --last;
    // The powers of ten of the last and first significant digits. A saturated exponent lies far
    // beyond anything the digits can make up for, so both stay on the side of the true answer.
    const auto integerCount = static_cast<std::int64_t>(integerDigits.size());
    const auto power = [&](std::size_t k) {
        return platform::saturatingAdd(integerCount - 1 - static_cast<std::int64_t>(k), exponent);
    };
    const std::int64_t lowest = power(last);
    if (lowest < 0 || power(first) > 18) return std::nullopt;  // a fraction, or 20 digits or more

    // At most 19 digits: below 10^19, so the unsigned sum cannot overflow.
    std::uint64_t magnitude = 0;
    for (std::size_t k = first; k <= last; ++k) magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit(k) - '0');
    for (std::int64_t zero = 0; zero < lowest; ++zero) magnitude *= 10;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative) {
        if (magnitude > largest) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > largest + 1) return std::nullopt;
    if (magnitude == largest + 1) return std::numeric_limits<std::int64_t>::min();  // no positive counterpart
    return -static_cast<std::int64_t>(magnitude);
}

// Receives nlohmann's SAX events and builds the value directly, without its DOM. It stays local to
// this file, so that its events are inlined into the parser's loop, and makes numbers through the
// factory parse() hands it.
class JSONBuilder {
public:
    using json = nlohmann::json;
    using NumberFactory = JSONValue (*)(double value, std::string_view text) noexcept;

    explicit JSONBuilder(NumberFactory parsedNumber) : parsedNumber_(parsedNumber) {}

    bool null() { return add(JSONValue()); }
    bool boolean(bool value) { return add(JSONValue(value)); }
    bool number_integer(json::number_integer_t value) { return add(JSONValue(static_cast<std::int64_t>(value))); }
    // Every non-negative integer literal; one beyond the int64 range becomes a number whose double
    // (2^63 or more) is no int64 either.
    bool number_unsigned(json::number_unsigned_t value) { return add(JSONValue::fromUnsigned(value)); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return add(parsedNumber_(value, text));
    }
    bool string(json::string_t& value) { return add(JSONValue(std::move(value))); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) {
        if (frames_.size() >= JSONValue::maximumDepth) return tooDeep();
        frames_.push_back({JSONValue(JSONValue::Object()), {}});
        return true;
    }
    bool key(json::string_t& value) {
        frames_.back().key = std::move(value);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        if (frames_.size() >= JSONValue::maximumDepth) return tooDeep();
        frames_.push_back({JSONValue(JSONValue::Array()), {}});
        return true;
    }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        message_ = error.what();
        return false;
    }

    JSONValue take() { return std::move(root_); }
    const std::string& message() const { return message_; }

private:
    struct Frame {
        JSONValue container;
        std::string key;
    };

    bool add(JSONValue value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Frame& frame = frames_.back();
        if (auto* array = frame.container.mutableArray()) {
            array->push_back(std::move(value));
        } else {
            // A repeated key keeps its last value.
            frame.container.mutableObject()->set(std::move(frame.key), std::move(value));
        }
        return true;
    }

    bool close() {
        JSONValue done = std::move(frames_.back().container);
        frames_.pop_back();
        return add(std::move(done));
    }

    bool tooDeep() {
        message_ = "JSON nested deeper than " + std::to_string(JSONValue::maximumDepth) + " levels";
        return false;
    }

    NumberFactory parsedNumber_;
    std::vector<Frame> frames_;
    JSONValue root_;
    std::string message_;
};

}  // namespace

JSONValue JSONValue::parsedNumber(double value, std::string_view text) noexcept {
    // An integer of the int64 range rounds to an integral double, so a fraction in the double (the
    // common case) spares reading the text.
    const bool integral = std::trunc(value) == value;
    return JSONValue(Number{value, integral ? exactIntegerOfText(text) : std::nullopt});
}

JSONValue JSONValue::parse(std::string_view bytes) {
    // nlohmann's lexer takes a NUL for the end of the input, so "{}" NUL "anything" would read as
    // "{}". No JSON text holds one (inside a string it must be escaped).
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        throw JSONParseError("syntax error at byte " + std::to_string(nul + 1) + ": a NUL byte is no part of JSON");
    }
    JSONBuilder builder(&parsedNumber);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::json::input_format_t::json,
                                       /*strict=*/true);
    } catch (const nlohmann::json::exception& error) {
        throw JSONParseError(error.what());
    }
    if (!ok) throw JSONParseError(builder.message().empty() ? "Not a JSON value" : builder.message());
    return builder.take();
}

// Writing

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// The bytes a text copies as they are: all but quotation mark, backslash and controls (and "/"
// when slashes are escaped); the non-ASCII tables also pass the bytes of UTF-8 sequences, once the
// text is known to be valid.
constexpr auto copiedBytes(bool nonASCII, bool slash) {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x100; ++c) {
        table[c] = c != '"' && c != '\\' && (c != '/' || slash) && (c < 0x80 || nonASCII);
    }
    return table;
}
constexpr auto copiedASCII = copiedBytes(false, true);
constexpr auto copiedAny = copiedBytes(true, true);
constexpr auto copiedASCIIEscapingSlashes = copiedBytes(false, false);
constexpr auto copiedAnyEscapingSlashes = copiedBytes(true, false);

// Writes into a string it grows itself: appending through std::string one character at a time
// costs a call and a capacity check per byte.
class Writer {
public:
    explicit Writer(const JSONWriteOptions& options) : options_(options) {}

    // False when the value is nested deeper than the reader accepts.
    bool write(const JSONValue& value, std::size_t depth) {
        switch (value.kind()) {
            case JSONValue::Kind::boolean:
                put(*value.boolValue() ? std::string_view("true") : std::string_view("false"));
                return true;
            case JSONValue::Kind::null: put("null"); return true;
            case JSONValue::Kind::integer: writeInteger(*value.intValue()); return true;
            case JSONValue::Kind::number: writeNumber(*value.doubleValue()); return true;
            case JSONValue::Kind::string: writeString(*value.stringValue()); return true;
            case JSONValue::Kind::array: {
                if (depth >= JSONValue::maximumDepth) return false;
                const auto& array = *value.arrayValue();
                put('[');
                for (std::size_t i = 0; i < array.size(); ++i) {
                    if (i != 0) put(',');
                    newline(depth + 1);
                    if (!write(array[i], depth + 1)) return false;
                }
                if (!array.empty()) newline(depth);
                put(']');
                return true;
            }
            case JSONValue::Kind::object: {
                if (depth >= JSONValue::maximumDepth) return false;
                return writeObject(*value.objectValue(), depth);
            }
        }
        return false;
    }

    std::string take() {
        out_.resize(length_);
        return std::move(out_);
    }

private:
    using Member = JSONValue::Object::Member;

    // Room for `count` more bytes at the end; the caller fills all of them.
    char* room(std::size_t count) {
        if (length_ + count > out_.size()) [[unlikely]] grow(count);
        char* at = out_.data() + length_;
        length_ += count;
        return at;
    }
    [[gnu::noinline]] void grow(std::size_t count) { out_.resize(std::max(out_.size() * 2, length_ + count + 256)); }
    void put(char c) { *room(1) = c; }
    void put(std::string_view text) { std::memcpy(room(text.size()), text.data(), text.size()); }

    bool writeObject(const JSONValue::Object& object, std::size_t depth) {
        put('{');
        const auto& members = object.members();
        const auto byKey = [](const Member& a, const Member& b) { return a.first < b.first; };
        if (!options_.sortKeys || std::is_sorted(members.begin(), members.end(), byKey)) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (!writeMember(members[i], i == 0, depth)) return false;
            }
        } else {
            // One scratch list for the whole write: each object sorts its own segment at the end.
            const std::size_t base = scratch_.size();
            for (const auto& member : members) scratch_.push_back(&member);
            // std::string's < compares bytes as unsigned char: UTF-8 byte order.
            std::sort(scratch_.begin() + static_cast<std::ptrdiff_t>(base), scratch_.end(),
                      [](const Member* a, const Member* b) { return a->first < b->first; });
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (!writeMember(*scratch_[base + i], i == 0, depth)) return false;
            }
            scratch_.resize(base);
        }
        if (!members.empty()) newline(depth);
        put('}');
        return true;
    }

    bool writeMember(const Member& member, bool first, std::size_t depth) {
        if (!first) put(',');
        newline(depth + 1);
        writeString(member.first);
        if (options_.pretty) put(" : ");
        else put(':');
        return write(member.second, depth + 1);
    }

    void newline(std::size_t depth) {
        if (!options_.pretty) return;
        char* at = room(1 + 2 * depth);
        *at = '\n';
        std::memset(at + 1, ' ', 2 * depth);
    }

    void writeInteger(std::int64_t value) {
        constexpr std::size_t longest = 20;  // "-9223372036854775808"
        char* at = room(longest);
        const auto result = std::to_chars(at, at + longest, value);
        length_ = static_cast<std::size_t>(result.ptr - out_.data());
    }

    void writeNumber(double value) {
        if (!std::isfinite(value)) {
            put("null");
            return;
        }
        constexpr std::size_t longest = 32;  // 24 for the shortest form, then ".0"
        char* at = room(longest);
        const auto result = std::to_chars(at, at + longest - 2, value);
        char* end = result.ptr;
        // Shortest form "1" would read back as an integer; keep the number a number.
        if (std::find_if(at, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
            *end++ = '.';
            *end++ = '0';
        }
        length_ = static_cast<std::size_t>(end - out_.data());
    }

    // Escapes quotation mark, backslash and control characters below U+0020; copies runs of
    // everything else at once. Ill-formed UTF-8 (which parsing never yields, but a hand-built value
    // may hold) is written as U+FFFD, one per maximal ill-formed subpart, so the output is always
    // valid JSON.
    void writeString(std::string_view text) {
        const std::size_t start = length_;
        if (!writeValidString(text)) {
            length_ = start;
            writeValidString(platform::scrubUTF8(text));
        }
    }

    // False, having written part of the text, when the text is not valid UTF-8.
    bool writeValidString(std::string_view text) {
        put('"');
        std::size_t runStart = 0;
        std::size_t i = 0;
        const auto flush = [&] { put(text.substr(runStart, i - runStart)); };
        const bool slashes = options_.escapeSlashes;
        const auto* copied = slashes ? &copiedASCIIEscapingSlashes : &copiedASCII;
        while (i < text.size()) {
            const auto c = static_cast<unsigned char>(text[i]);
            if ((*copied)[c]) {
                ++i;
                continue;
            }
            if (c >= 0x80) {
                // Everything from the first non-ASCII byte on is checked once.
                if (!platform::isValidUTF8(text.substr(i))) return false;
                copied = slashes ? &copiedAnyEscapingSlashes : &copiedAny;
                continue;
            }
            flush();
            switch (c) {
                case '"': put("\\\""); break;
                case '\\': put("\\\\"); break;
                case '/': put("\\/"); break;
                case '\n': put("\\n"); break;
                case '\r': put("\\r"); break;
                case '\t': put("\\t"); break;
                case '\b': put("\\b"); break;
                case '\f': put("\\f"); break;
                default: {
                    const char escape[] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
                    put(std::string_view(escape, sizeof escape));
                }
            }
            runStart = ++i;
        }
        flush();
        put('"');
        return true;
    }

    const JSONWriteOptions& options_;
    std::string out_;
    std::size_t length_ = 0;
    std::vector<const Member*> scratch_;
};

}  // namespace

std::string JSONValue::encoded() const { return encoded(JSONWriteOptions{}); }

std::string JSONValue::encoded(const JSONWriteOptions& options) const {
    try {
        Writer writer(options);
        if (!writer.write(*this, 0)) return "null";
        return writer.take();
    } catch (...) {
        return "null";
    }
}

}  // namespace voxwell::mcp
