// The app transport over HTTP/1.1 to http://127.0.0.1:<port>: signs /mcp requests, checks the
// app's reply MACs, reads the /pair answers, and caps every reply body. Immutable after
// construction and safe for concurrent calls from any thread; each call blocks for one exchange.
#pragma once

#include "VoxwellMCP/helper/AppTransport.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace voxwell::mcp {

class URLSessionAppTransport final : public AppTransport {
public:
    /// Replies of /pair are capped at this many bytes.
    static constexpr std::size_t maxPairResponse = 4096;

    /// `maxResponse`: the largest /mcp reply body accepted, in bytes (a negative value accepts
    /// only the empty body). `timeout`: the longest whole exchange.
    URLSessionAppTransport(std::int64_t maxResponse, std::chrono::duration<double> timeout);

    AppReply send(std::string_view body, std::string_view protocolVersion, std::uint16_t port,
                  const ClientCredentials& credentials, std::stop_token stop = {}) const override;
    PairReply pairCommit(const PairingRequest& request, std::uint16_t port,
                         std::stop_token stop = {}) const override;
    PairReply pairReveal(const PairingReveal& reveal, std::uint16_t port,
                         std::stop_token stop = {}) const override;

    std::int64_t maxResponse() const { return maxResponse_; }
    std::chrono::duration<double> timeout() const { return session_.timeout(); }

private:
    platform::HttpResult postPair(std::string_view body, std::uint16_t port,
                                  std::stop_token stop) const;

    std::int64_t maxResponse_;
    platform::HttpClient session_;
};

}  // namespace voxwell::mcp
