/*
 * Pins the exact JSON text of the two pairing bodies, so a change in key order, spacing or
 * escaping fails here.
 */
#include "VoxwellMCP/helper/PairingRequest.h"
#include "VoxwellMCP/helper/PairingReveal.h"

#include <gtest/gtest.h>

namespace voxwell::mcp {
namespace {

TEST(PairingBodiesTest, CommitBodyHasItsKeysInByteOrderAndEscapesOnlyWhatJSONRequires) {
    const PairingRequest request{"AAAAAAAAAAAAAAAAAAAAAA", "Claude/Code \"β\" \\", "KEY", "COMMIT"};
    // The slash and the Greek letter stay as they are; only the quotes and the backslash are
    // escaped.
    EXPECT_EQ(request.jsonBody(),
              R"({"client_id":"AAAAAAAAAAAAAAAAAAAAAA","client_key":"KEY",)"
              R"("client_name":"Claude/Code \"β\" \\","commit":"COMMIT","v":2})");
}

TEST(PairingBodiesTest, RevealCarriesTheTicketMemberOnlyWithAProof) {
    PairingReveal reveal{"ID", "KEY", "NONCE", std::nullopt};
    // Without a proof the member is left out, not written as null.
    EXPECT_EQ(reveal.jsonBody(), R"({"client_id":"ID","client_key":"KEY","reveal":"NONCE","v":2})");
    reveal.ticketProof = "PROOF";
    EXPECT_EQ(reveal.jsonBody(),
              R"({"client_id":"ID","client_key":"KEY","reveal":"NONCE","ticket":"PROOF","v":2})");
}

}  // namespace
}  // namespace voxwell::mcp
