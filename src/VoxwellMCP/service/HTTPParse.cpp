/*
 * Turns the bytes received so far into one of four answers: more bytes needed, the total length to
 * wait for, a complete request, or a refusal with its status. parse() keeps nothing between calls,
 * so each call starts again at the first byte of the buffer. It finds the end of the header block,
 * splits the block into lines, checks the first as a request line and the others as headers, and
 * derives the body length last. The first broken rule ends the call, so later steps rely on the
 * earlier checks.
 */
#include "VoxwellMCP/service/HTTPParse.h"

#include <algorithm>
#include <cstring>

#include "platform/Unicode.h"

namespace voxwell::mcp {

namespace {

HTTPParse reject(int status) { return HTTPParse{HTTPParse::Reject{HTTPResponse{status, {}, {}}}}; }

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isVisible(char c) { return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7E; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isTokenChar(char c) {
    if (isUpperLetter(c) || (c >= 'a' && c <= 'z') || isDigit(c)) return true;
    return std::string_view("!#$%&'*+-.^_|~`").find(c) != std::string_view::npos;
}

/// Tab is the one control byte a value may hold; bytes from 0x80 up are text.
bool isForbiddenInValue(char c) {
    // Where char is signed, a byte such as 0xC3 would be negative and count as below 0x20; the
    // cast keeps it as text.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

std::string lowercased(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (isUpperLetter(c)) c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

/// The offset just after the first CR LF CR LF of the window; a bare LF before it rejects at once.
std::variant<std::size_t, std::monostate, HTTPParse> findHeaderEnd(std::string_view window) {
    std::size_t from = 0;
    while (from < window.size()) {
        const void* hit = std::memchr(window.data() + from, '\n', window.size() - from);
        if (hit == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - window.data());
        if (at == 0 || window[at - 1] != '\r') return reject(400);
        // In "A\r\n\r\n" the second LF is at offset 4, with LF at 2 and CR at 1, so the result is
        // 5, where the body begins.
        if (at >= 3 && window[at - 2] == '\n' && window[at - 3] == '\r') return at + 1;
        from = at + 1;
    }
    return std::monostate{};
}

}  // namespace

const std::set<std::string, std::less<>>& HTTPParse::onceOnlyHeaders() {
    static const std::set<std::string, std::less<>> names{
        "content-length", "host", "authorization", "origin", "content-type", "mcp-protocol-version", "transfer-encoding"};
    return names;
}

std::vector<std::string_view> HTTPParse::splitHeaderBlock(std::string_view block) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= block.size()) {
        const std::size_t end = block.find('\n', start);
        std::string_view line = block.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos && line.empty()) break;  // the piece after the last LF is no line
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::optional<HTTPParse::RequestLine> HTTPParse::parseRequestLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = line.find(' ', first + 1);
    // Exactly two spaces may occur, so a doubled space between the parts is refused rather than
    // skipped.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) return std::nullopt;

    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (method.empty() || method.size() > 16 || !std::ranges::all_of(method, isUpperLetter)) return std::nullopt;
    if (target.empty() || !std::ranges::all_of(target, isVisible)) return std::nullopt;
    if (version != "HTTP/1.1") return std::nullopt;
    // Without "?" find() gives npos and substr() keeps the whole target; "/a?b=1" becomes "/a".
    return RequestLine{std::string(method), std::string(target.substr(0, target.find('?')))};
}

HTTPParse HTTPParse::parse(std::string_view data, std::size_t maxHeaderBytes, std::size_t maxBodyBytes) {
    const std::string_view window = data.substr(0, std::min(data.size(), maxHeaderBytes));
    auto end = findHeaderEnd(window);
    if (auto* refused = std::get_if<HTTPParse>(&end)) return std::move(*refused);
    if (std::holds_alternative<std::monostate>(end)) {
        // The terminator must lie wholly inside the window. With a limit of 16384, 16383 bytes
        // without one ask for more, while 16384 get 431.
        return data.size() < maxHeaderBytes ? HTTPParse{NeedMore{}} : reject(431);
    }
    const std::size_t headerLength = std::get<std::size_t>(end);

    // The block keeps the first CR LF of the terminator, so every line ends in CR LF.
    const auto lines = splitHeaderBlock(data.substr(0, headerLength - 2));
    if (lines.empty()) return reject(400);
    auto requestLine = parseRequestLine(lines.front());
    if (!requestLine) return reject(400);

    std::map<std::string, std::string, std::less<>> headers;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        if (line.empty() || isBlank(line.front())) return reject(400);  // obsolete line folding
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return reject(400);
        const std::string_view rawName = line.substr(0, colon);
        // A blank is no token character, so "Host : x" is refused instead of being stored under a
        // name with a trailing space.
        if (!std::ranges::all_of(rawName, isTokenChar)) return reject(400);

        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
        if (std::ranges::any_of(value, isForbiddenInValue)) return reject(400);
        while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);

        // A new name starts with an empty value and gets its text below. A repeated one either
        // refuses the request or grows to "a, b".
        auto [entry, inserted] = headers.try_emplace(lowercased(rawName));
        if (!inserted) {
            if (onceOnlyHeaders().contains(entry->first)) return reject(400);
            entry->second.append(", ");
        }
        entry->second.append(platform::scrubUTF8(value));
    }

    // No transfer coding is decoded, so Content-Length is the only source of the body length.
    if (headers.contains("transfer-encoding")) return reject(411);

    std::size_t bodyLength = 0;
    if (const auto length = headers.find("content-length"); length != headers.end()) {
        const std::string& digits = length->second;
        // Seven digits give at most 9999999, so stoul() can neither throw nor overflow. The size
        // limit is tested afterwards: with 1048576 allowed, "1048577" gets 413, but an eight-digit
        // value gets 400.
        if (digits.empty() || digits.size() > 7 || !std::ranges::all_of(digits, isDigit)) return reject(400);
        bodyLength = std::stoul(digits);
        if (bodyLength > maxBodyBytes) return reject(413);
    } else if (requestLine->method == "POST") {
        return reject(411);
    }

    // With a header block of 100 bytes and Content-Length 20, 110 bytes give a total of 120. From
    // 120 bytes on the request is complete, and bytes after the body are ignored.
    if (data.size() < headerLength + bodyLength) return HTTPParse{HeadersComplete{headerLength + bodyLength}};
    return HTTPParse{Request{HTTPRequest{std::move(requestLine->method), std::move(requestLine->path), std::move(headers),
                                         std::string(data.substr(headerLength, bodyLength))}}};
}

}  // namespace voxwell::mcp
