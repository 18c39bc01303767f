// Fuzzes the loopback service's request parser with the server's limits and with small ones (so the
// window and body limits are reached), and checks what its answers promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VoxwellMCP/service/HTTPParse.h"

namespace {

using voxwell::mcp::HTTPParse;

// Turns each promise of the parser into a condition that aborts the process when it fails, which
// the fuzzer reports as a crash. Each input goes through check twice, once for each pair of
// limits, and check then tests the rules of whichever kind of answer came back.
void require(bool condition) {
    if (!condition) std::abort();
}

void check(std::string_view data, std::size_t maxHeader, std::size_t maxBody) {
    const HTTPParse parsed = HTTPParse::parse(data, maxHeader, maxBody);
    require(parsed == HTTPParse::parse(data, maxHeader, maxBody));  // no state between calls
    if (const auto* complete = std::get_if<HTTPParse::HeadersComplete>(&parsed.answer)) {
        // Headers alone are reported only while body bytes are still missing; with all of them
        // present the answer must be a Request.
        require(complete->total > data.size());
        require(complete->total <= maxHeader + maxBody);
    } else if (const auto* request = std::get_if<HTTPParse::Request>(&parsed.answer)) {
        const auto& r = request->request;
        require(!r.method.empty() && r.method.size() <= 16);
        require(r.body.size() <= maxBody);
        require(r.path.find('?') == std::string::npos);
        require(!r.headers.contains("transfer-encoding"));
        require(r.method != "POST" || r.headers.contains("content-length"));
        for (const auto& [name, value] : r.headers) {
            require(!name.empty());
            // Lower-case names are what make the header lookups above find a field however the
            // peer wrote it.
            for (char c : name) require(!(c >= 'A' && c <= 'Z'));
        }
    } else if (const auto* reject = std::get_if<HTTPParse::Reject>(&parsed.answer)) {
        const int status = reject->response.status;
        require(status == 400 || status == 411 || status == 413 || status == 431);
        require(reject->response.headers.empty() && reject->response.body.empty());
        require(!reject->response.serialize().empty());
    } else {
        // What remains is a request for more data, allowed only below the window: at 64 bytes with
        // a window of 64 the parser must have decided.
        require(data.size() < maxHeader);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    check(data, HTTPParse::headerWindow, HTTPParse::largestBody);
    check(data, 64, 16);
    return 0;
}
