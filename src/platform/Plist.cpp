/*
 * Loads a whole file into memory under a size cap, has libplist build a node tree from the bytes,
 * and copies the string entries of the root dictionary into a map. The tree and the iterator are C
 * allocations held by guards, so each return path releases them. Text pointers from libplist point
 * into the tree, so the strings are copied while its guard is still alive.
 */
#include "platform/Plist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace voxwell::platform {
namespace {

// An Info.plist is a few kilobytes; the cap keeps a hostile file from costing memory.
constexpr std::uintmax_t maxPlistBytes = 1 << 20;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
// libplist 2.2 hands out its keys and iterators from malloc.
struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > maxPlistBytes) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::string bytes;
    bytes.resize(std::size_t(size));
    stream.read(bytes.data(), std::streamsize(bytes.size()));
    // The size was taken before the file was opened, so a file that shrank in between gives a
    // short read and is refused rather than parsed with trailing zero bytes.
    if (stream.gcount() != std::streamsize(bytes.size())) return std::nullopt;
    // A file that grew meanwhile: take no more than the cap.
    if (stream.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::map<std::string, std::string, std::less<>>> readPlistStrings(
    const std::filesystem::path& file) {
    const auto bytes = readSmallFile(file);
    if (!bytes || bytes->empty()) return std::nullopt;
    plist_t parsed = nullptr;
    // The cast cannot truncate, as the size is at most 1 MiB. A parse failure shows up as a null
    // root below.
    plist_from_memory(bytes->data(), std::uint32_t(bytes->size()), &parsed);
    std::unique_ptr<void, PlistDeleter> root(parsed);
    if (!root || plist_get_node_type(parsed) != PLIST_DICT) return std::nullopt;

    std::map<std::string, std::string, std::less<>> strings;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(parsed, &iterator);
    std::unique_ptr<void, FreeDeleter> iteratorGuard(iterator);
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(parsed, iterator, &rawKey, &value);
        std::unique_ptr<char, FreeDeleter> key(rawKey);
        // A null value marks the end of the dictionary. The key's guard is set up first, so both
        // this exit and the skip below free it.
        if (!value) break;
        if (!key || plist_get_node_type(value) != PLIST_STRING) continue;
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(value, &length);
        if (text) strings.emplace(key.get(), std::string(text, std::size_t(length)));
    }
    return strings;
}

}  // namespace voxwell::platform
