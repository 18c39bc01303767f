/*
 * Writes a reply as one string ready to send and looks up its headers. serialize() takes the
 * length from the body itself and closes every header block with the same fixed tail, so the two
 * cannot disagree with what is sent.
 */
#include "VoxwellMCP/service/HTTPResponse.h"

#include <algorithm>

namespace voxwell::mcp {

namespace {

// Changes A to Z only and ignores the locale, so other bytes must match exactly.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace

std::string_view HTTPResponse::reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

std::string HTTPResponse::serialize() const {
    static constexpr std::string_view fixedTail = "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    const std::string statusText = std::to_string(status);
    const std::string lengthText = std::to_string(body.size());
    const std::string_view phrase = reasonPhrase(status);

    // Adds up the exact length so that the appends below need no second allocation. The 9 is
    // "HTTP/1.1 ", the 16 further down is "Content-Length: ", and each 2 is ": " or CR LF; a
    // change to the text below needs the same change here.
    std::size_t size = 9 + statusText.size() + 1 + phrase.size() + 2;
    for (const auto& [name, value] : headers) size += name.size() + 2 + value.size() + 2;
    size += 16 + lengthText.size() + 2 + fixedTail.size() + body.size();

    std::string out;
    out.reserve(size);
    out.append("HTTP/1.1 ").append(statusText).append(" ").append(phrase).append("\r\n");
    for (const auto& [name, value] : headers) out.append(name).append(": ").append(value).append("\r\n");
    out.append("Content-Length: ").append(lengthText).append("\r\n");
    out.append(fixedTail);
    out.append(body);
    return out;
}

std::optional<std::string> HTTPResponse::headerValue(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (equalsIgnoringASCIICase(headerName, name)) return value;
    }
    return std::nullopt;
}

}  // namespace voxwell::mcp
