// The fixed ASCII labels that keep each use of SHA-256, HKDF and HMAC in the pairing and message
// protocol apart. The helper and the app side both take them from here, so their bytes never drift.
// Constants only: any thread may read them.
#pragma once

#include <string_view>

namespace voxwell::mcp {

// Labels that open an input and are followed directly by the next part end in a line feed; the
// others are followed by a line feed or a purpose that the input's layout adds.

/// First bytes of the commitment input.
inline constexpr std::string_view pairCommitLabel = "voxwell-mcp/2 pairing commit\n";
/// First bytes of the pairing id input.
inline constexpr std::string_view pairTranscriptLabel = "voxwell-mcp/2 pairing transcript\n";
/// The whole HKDF salt of the session key.
inline constexpr std::string_view pairSaltLabel = "voxwell-mcp/2 x25519\n";
/// First bytes of the HKDF info of the session key.
inline constexpr std::string_view pairKeyLabel = "voxwell-mcp/2 session key\n";
/// First bytes of the confirmation code input.
inline constexpr std::string_view pairCodeLabel = "voxwell-mcp/2 confirm code\n";
/// First bytes of a ticket proof message; the proof purpose follows it directly.
inline constexpr std::string_view pairTicketLabel = "voxwell-mcp/2 ticket: ";

/// Purpose of the proof the helper sends with a ticket reveal.
inline constexpr std::string_view helperProofPurpose = "ticket";
/// Purpose of the proof with which the app answers a ticket reveal.
inline constexpr std::string_view appProofPurpose = "ticket-app";

/// First bytes of the request MAC input (a line feed follows).
inline constexpr std::string_view mcpRequestLabel = "voxwell-mcp/2 client mac";
/// First bytes of the response MAC input (a line feed follows).
inline constexpr std::string_view mcpResponseLabel = "voxwell-mcp/2 service mac";

namespace labels_detail {
consteval bool isPrintableASCIILine(std::string_view text) {
    for (char c : text) {
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}
}  // namespace labels_detail

// Peers of other builds rely on these exact lengths.
static_assert(pairCommitLabel.size() == 29);
static_assert(pairTranscriptLabel.size() == 33 && pairTranscriptLabel.back() == '\n');
static_assert(pairSaltLabel.size() == 21);
static_assert(pairKeyLabel.size() == 26);
static_assert(pairCodeLabel.size() == 27);
static_assert(pairTicketLabel.size() == 22);
static_assert(helperProofPurpose.size() == 6);
static_assert(appProofPurpose.size() == 10);
static_assert(mcpRequestLabel.size() == 24);
static_assert(mcpResponseLabel.size() == 25);
static_assert(labels_detail::isPrintableASCIILine(pairCommitLabel) &&
              labels_detail::isPrintableASCIILine(pairTranscriptLabel) &&
              labels_detail::isPrintableASCIILine(pairSaltLabel) &&
              labels_detail::isPrintableASCIILine(pairKeyLabel) &&
              labels_detail::isPrintableASCIILine(pairCodeLabel) &&
              labels_detail::isPrintableASCIILine(pairTicketLabel) &&
              labels_detail::isPrintableASCIILine(helperProofPurpose) &&
              labels_detail::isPrintableASCIILine(appProofPurpose) &&
              labels_detail::isPrintableASCIILine(mcpRequestLabel) &&
              labels_detail::isPrintableASCIILine(mcpResponseLabel));

}  // namespace voxwell::mcp
