// Protocol versions: exact texts, no ordering, no fallback to an older version.
#include "VoxwellMCP/protocol/MCPVersion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace voxwell::mcp {
namespace {

// A text that is not supported still gets an answer from negotiate, 2025-11-25, while isSupported
// reports false for it, so callers need both results. An absent version counts as supported, but
// an empty one does not.
TEST(MCPVersion, NegotiateAndIsSupported) {
    const struct {
        std::optional<std::string> version;
        const char* negotiated;
        bool supported;
    } cases[] = {
        {std::nullopt, "2025-11-25", true},
        {"2025-11-25", "2025-11-25", true},
        {"2025-06-18", "2025-06-18", true},
        {"2024-11-05", "2025-11-25", false},
        {"2026-01-01", "2025-11-25", false},
        {"2025-06-18\n", "2025-11-25", false},
        {"", "2025-11-25", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or("(absent)"));
        EXPECT_EQ(MCPVersion::negotiate(c.version), c.negotiated);
        EXPECT_EQ(MCPVersion::isSupported(c.version), c.supported);
    }
    // The size pins the accepted set to the two texts the rows mark true, so adding a version
    // fails here until the count is changed too.
    EXPECT_EQ(MCPVersion::supported().size(), 2u);
}

}  // namespace
}  // namespace voxwell::mcp
