#include "VoxwellMCP/protocol/ClientName.h"

#include "platform/Bytes.h"
#include "platform/Crypto.h"
#include "platform/Unicode.h"

#include <map>
#include <utility>

namespace voxwell::mcp::ClientName {
namespace {

using platform::GeneralCategory;

// A name longer than this is refused outright rather than cut, so a huge input costs nothing.
constexpr std::size_t maxBytes = 1024;
constexpr std::size_t maxSlugLength = 40;

enum class ScalarRole { blank, dropped, kept };

ScalarRole roleOf(char32_t scalar) {
    if (scalar == U'\t' || scalar == U'\n' || scalar == U'\r') return ScalarRole::blank;
    switch (platform::generalCategory(scalar)) {
        case GeneralCategory::spaceSeparator:
        case GeneralCategory::lineSeparator:
        case GeneralCategory::paragraphSeparator:
            return ScalarRole::blank;
        case GeneralCategory::control:
        case GeneralCategory::format:
        case GeneralCategory::surrogate:
        case GeneralCategory::privateUse:
        case GeneralCategory::unassigned:
            return ScalarRole::dropped;
        default:
            return ScalarRole::kept;
    }
}

// True when the decoder had to stand in U+FFFD for bytes that are not UTF-8 (as opposed to a real
// U+FFFD in the text).
bool isIllFormed(std::string_view text, std::size_t offset, const platform::DecodedScalar& scalar) {
    return scalar.value == platform::replacementCharacter &&
           text.substr(offset, scalar.length) != "\xEF\xBF\xBD";
}

// Every run of blanks between two kept scalars becomes one space; blanks at either end vanish.
std::string collapseBlanks(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    bool pendingSpace = false;
    for (std::size_t offset = 0; offset < name.size();) {
        const auto scalar = platform::decodeScalar(name, offset);
        const std::string_view bytes = name.substr(offset, scalar.length);
        // Bytes that are not UTF-8 are dropped like lone surrogates: standing in U+FFFD would let
        // the output outgrow the input and break the promise that a clean name stays as it is.
        const ScalarRole role =
            isIllFormed(name, offset, scalar) ? ScalarRole::dropped : roleOf(scalar.value);
        offset += scalar.length;
        switch (role) {
            case ScalarRole::blank:
                pendingSpace = !out.empty();
                break;
            case ScalarRole::dropped:
                break;
            case ScalarRole::kept:
                if (pendingSpace) out.push_back(' ');
                out.append(bytes);
                pendingSpace = false;
                break;
        }
    }
    return out;
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& knownNames() {
    static const std::map<std::string, std::string, std::less<>> names{
        {std::string(claudeCode), "Claude Code"},
        {"claude-ai", "Claude Desktop"},
        {std::string(claudeDesktop), "Claude Desktop"},
    };
    return names;
}

std::optional<std::string> displayName(std::optional<std::string_view> clientID) {
    if (!clientID) return std::nullopt;
    const auto& names = knownNames();
    if (const auto known = names.find(platform::lowercased(*clientID)); known != names.end()) {
        return known->second;
    }
    return sanitize(clientID);
}

std::string fromClientInfo(const JSONValue* clientInfo) {
    const auto text = [clientInfo](std::string_view key) -> std::optional<std::string_view> {
        if (clientInfo == nullptr) return std::nullopt;
        const JSONValue* value = clientInfo->member(key);
        return value != nullptr ? value->stringValue() : std::nullopt;
    };
    const auto name = text("name");
    if (name) {
        const auto& names = knownNames();
        if (const auto known = names.find(platform::lowercased(*name)); known != names.end()) {
            return known->second;
        }
    }
    // A client's own title ("Claude Desktop Beta") is friendlier than its id.
    if (auto title = sanitize(text("title"))) return std::move(*title);
    if (auto cleaned = sanitize(name)) return std::move(*cleaned);
    return std::string(fallback);
}

std::optional<std::string> sanitize(std::optional<std::string_view> name) {
    if (!name || name->size() > maxBytes) return std::nullopt;
    const std::string collapsed = collapseBlanks(*name);
    std::string_view cut = platform::graphemePrefix(collapsed, maxLength);
    // Blanks are single spaces between kept characters by now, so the cut can leave at most one
    // space, at the end; that is all the trimming left to do.
    if (cut.ends_with(' ')) cut.remove_suffix(1);
    if (cut.empty()) return std::nullopt;
    return std::string(cut);
}

std::string fileSlug(std::string_view name) {
    const std::string lower = platform::lowercased(name);
    std::string slug;
    for (const char32_t scalar : platform::scalars(lower)) {
        if (slug.size() == maxSlugLength) break;
        if ((scalar >= U'a' && scalar <= U'z') || (scalar >= U'0' && scalar <= U'9')) {
            slug.push_back(static_cast<char>(scalar));
        } else if (!slug.empty() && slug.back() != '-') {
            slug.push_back('-');
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    if (slug.empty()) slug = "client";

    const platform::SHA256Digest digest = platform::sha256(platform::asBytes(name));
    slug.push_back('-');
    slug += platform::lowerHex(platform::ByteView(digest.data(), 4));
    return slug;
}

}  // namespace voxwell::mcp::ClientName
