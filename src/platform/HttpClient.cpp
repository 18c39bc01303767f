#include "platform/HttpClient.h"

// Types and constants only: the functions come from libcurl loaded on first use, so a process
// that never sends a request neither maps libcurl and its many dependencies nor pays for them.
#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <memory>
#include <type_traits>

namespace voxwell::platform {
namespace {

using namespace std::string_view_literals;

// The libcurl functions this file calls.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// Loads libcurl and runs its global init once (a function-local static, so racing first calls
// wait for one load). Null when the library, one of its functions or its init is missing: every
// request then fails instead of the process. The library stays loaded for the process's life.
const Curl* loadedCurl() {
    static const Curl* const loaded = []() -> const Curl* {
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static Curl curl;
        bool complete = true;
        auto resolve = [&](auto& function, const char* name) {
            using Function = std::remove_reference_t<decltype(function)>;
            function = reinterpret_cast<Function>(::dlsym(library, name));
            complete = complete && function != nullptr;
        };
        resolve(curl.globalInit, "curl_global_init");
        resolve(curl.easyInit, "curl_easy_init");
        resolve(curl.easyCleanup, "curl_easy_cleanup");
        resolve(curl.easySetopt, "curl_easy_setopt");
        resolve(curl.easyGetinfo, "curl_easy_getinfo");
        resolve(curl.multiInit, "curl_multi_init");
        resolve(curl.multiCleanup, "curl_multi_cleanup");
        resolve(curl.multiAddHandle, "curl_multi_add_handle");
        resolve(curl.multiRemoveHandle, "curl_multi_remove_handle");
        resolve(curl.multiPerform, "curl_multi_perform");
        resolve(curl.multiInfoRead, "curl_multi_info_read");
        resolve(curl.multiPoll, "curl_multi_poll");
        resolve(curl.multiWakeup, "curl_multi_wakeup");
        resolve(curl.slistAppend, "curl_slist_append");
        resolve(curl.slistFreeAll, "curl_slist_free_all");
        if (!complete || curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &curl;
    }();
    return loaded;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Digits only, no sign: a declared length the way HTTP writes it. Nothing on overflow.
std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value;
}

// What one transfer collects from libcurl's callbacks.
struct Transfer {
    std::size_t limit = 0;
    int status = 0;
    std::vector<HttpHeader> headers;
    std::string body;
    bool overLimit = false;
};

std::optional<std::string> headerValue(const std::vector<HttpHeader>& headers,
                                       std::string_view name) {
    std::optional<std::string> value;
    for (const auto& header : headers) {
        if (!equalsIgnoringCase(header.name, name)) continue;
        if (value) {
            *value += ", ";
            *value += header.value;
        } else {
            value = header.value;
        }
    }
    return value;
}

// Each head line of each reply (interim 1xx ones included) arrives here, the blank line too.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

    if (line.starts_with("HTTP/")) {
        transfer.headers.clear();
        transfer.status = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            const auto code = decimal(line.substr(space + 1, 3));
            if (code) transfer.status = int(*code);
        }
    } else if (line.empty()) {
        // End of a head: refuse a final reply that announces more than the limit, before any
        // body byte is read. A chunked body has no declared length and is capped as it comes.
        if (transfer.status >= 200 && !headerValue(transfer.headers, "Transfer-Encoding")) {
            if (const auto declared = headerValue(transfer.headers, "Content-Length")) {
                const auto bytes = decimal(trimmed(*declared));
                if (bytes && *bytes > transfer.limit) {
                    transfer.overLimit = true;
                    return 0;  // any count but `length` aborts the transfer
                }
            }
        }
    } else if ((line.front() == ' ' || line.front() == '\t') && !transfer.headers.empty()) {
        // An obsolete folded continuation of the previous field.
        auto& value = transfer.headers.back().value;
        value += ' ';
        value += trimmed(line);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer.headers.push_back(HttpHeader{std::string(trimmed(line.substr(0, colon))),
                                              std::string(trimmed(line.substr(colon + 1)))});
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (length > transfer.limit - transfer.body.size()) {
        transfer.overLimit = true;
        return length == 0 ? 1 : 0;  // a count other than `length` aborts
    }
    transfer.body.append(data, length);
    return length;
}

struct EasyDeleter {
    const Curl* curl;
    void operator()(CURL* easy) const { curl->easyCleanup(easy); }
};
struct MultiDeleter {
    const Curl* curl;
    void operator()(CURLM* multi) const { curl->multiCleanup(multi); }
};
struct ListDeleter {
    const Curl* curl;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

HttpFailure failureFor(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return {HttpFailureKind::refused};
    case CURLE_OPERATION_TIMEDOUT:
        return {HttpFailureKind::timedOut};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return {HttpFailureKind::lost};
    case CURLE_UNSUPPORTED_PROTOCOL:  // an HTTP/0.9-style reply without a status line
    case CURLE_WEIRD_SERVER_REPLY:
        return {HttpFailureKind::notHTTP};
    default:
        return {HttpFailureKind::other, int(code)};
    }
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    return headerValue(headers, name);
}

int httpCancelledCode() { return int(CURLE_ABORTED_BY_CALLBACK); }

HttpClient::HttpClient(std::chrono::duration<double> timeout) : timeout_(timeout) {}

HttpResult HttpClient::post(const HttpPost& request, std::stop_token stop) const {
    const Curl* const curl = loadedCurl();
    if (!curl) return HttpFailure{HttpFailureKind::other, int(CURLE_FAILED_INIT)};
    std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit(), EasyDeleter{curl});
    std::unique_ptr<CURLM, MultiDeleter> multi(curl->multiInit(), MultiDeleter{curl});
    if (!easy || !multi) return HttpFailure{HttpFailureKind::other, int(CURLE_OUT_OF_MEMORY)};

    // Headers the caller names, and empty values that take out libcurl's own defaults.
    std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{curl});
    bool headersBuilt = true;
    auto addHeader = [&](const std::string& line) {
        curl_slist* list = curl->slistAppend(headers.get(), line.c_str());
        if (!list) {
            headersBuilt = false;
            return;
        }
        (void)headers.release();  // `list` is the same chain, now one longer
        headers.reset(list);
    };
    bool namesAccept = false;
    for (const auto& header : request.headers) {
        // A line break in a field would let its text add fields or end the head.
        if (header.name.empty() || header.name.find_first_of(":\r\n\0"sv) != std::string::npos ||
            header.value.find_first_of("\r\n\0"sv) != std::string::npos) {
            return HttpFailure{HttpFailureKind::other, int(CURLE_BAD_FUNCTION_ARGUMENT)};
        }
        addHeader(header.name + ": " + header.value);
        namesAccept = namesAccept || equalsIgnoringCase(header.name, "Accept");
    }
    addHeader("Expect:");
    if (!namesAccept) addHeader("Accept:");
    if (!headersBuilt) return HttpFailure{HttpFailureKind::other, int(CURLE_OUT_OF_MEMORY)};

    Transfer transfer;
    transfer.limit = request.bodyLimit;
    // At least 1 ms (0 would mean no limit in libcurl); NaN and huge values become the ceiling.
    const double millis = std::ceil(timeout_.count() * 1000.0);
    const long timeoutMillis =
        millis >= 1.0 && millis <= 1e9 ? long(millis) : (millis < 1.0 ? 1L : long(1e9));

    CURL* handle = easy.get();
    curl->easySetopt(handle, CURLOPT_URL, request.url.c_str());
    curl->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http");
    curl->easySetopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    // No proxy, whatever the environment says; not even for loopback.
    curl->easySetopt(handle, CURLOPT_PROXY, "");
    curl->easySetopt(handle, CURLOPT_NOPROXY, "*");
    curl->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easySetopt(handle, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
    // The cookie engine stays off: no CURLOPT_COOKIEFILE or COOKIEJAR is ever set.
    curl->easySetopt(handle, CURLOPT_POST, 1L);
    curl->easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    // Never a null pointer: libcurl would then read the body from standard input.
    curl->easySetopt(handle, CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
    curl->easySetopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // The whole exchange is bounded; a wait for more data can never outlast it, so this one
    // limit is also the longest wait for more data.
    curl->easySetopt(handle, CURLOPT_TIMEOUT_MS, timeoutMillis);
    curl->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMillis);
    curl->easySetopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl->easySetopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl->easySetopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl->easySetopt(handle, CURLOPT_WRITEDATA, &transfer);

    if (curl->multiAddHandle(multi.get(), handle) != CURLM_OK) {
        return HttpFailure{HttpFailureKind::other, int(CURLE_FAILED_INIT)};
    }
    CURLcode outcome = CURLE_OK;
    {
        // A stop request wakes the poll below at once instead of at its next time-out.
        std::stop_callback wake(stop, [&] { curl->multiWakeup(multi.get()); });
        for (;;) {
            if (stop.stop_requested()) {
                outcome = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            if (curl->multiPerform(multi.get(), &running) != CURLM_OK) {
                outcome = CURLE_FAILED_INIT;
                break;
            }
            bool done = false;
            int queued = 0;
            while (CURLMsg* message = curl->multiInfoRead(multi.get(), &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                    outcome = message->data.result;
                    done = true;
                }
            }
            if (done || running == 0) break;
            if (curl->multiPoll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) {
                outcome = CURLE_FAILED_INIT;
                break;
            }
        }
    }
    curl->multiRemoveHandle(multi.get(), handle);

    if (transfer.overLimit) {
        // The head was read; the body is dropped without being kept past the limit.
        return HttpResponse{transfer.status, std::move(transfer.headers), std::nullopt};
    }
    if (outcome != CURLE_OK) return failureFor(outcome);
    long status = 0;
    curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{int(status), std::move(transfer.headers), std::move(transfer.body)};
}

}  // namespace voxwell::platform
