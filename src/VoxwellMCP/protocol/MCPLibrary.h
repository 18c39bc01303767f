// The app's recording library as the tools see it: a page of recordings for a query, and one
// transcript by id. The desktop app implements it; several requests may call it at once from
// their own threads, so an implementation must allow concurrent calls.
#pragma once

#include "VoxwellMCP/protocol/MCPRecords.h"
#include "platform/Uuid.h"

#include <memory>

namespace voxwell::mcp {

class MCPLibrary {
public:
    virtual ~MCPLibrary() = default;

    /// The matching recordings from `query.offset` on, at most `query.limit`, with the total count.
    /// Throws `ToolError` for a failure the model should read; any other exception is unexpected.
    virtual MCPRecordingPage recordings(const MCPRecordingQuery& query) = 0;

    /// The finished recording with this id; null when it is unknown, deleted or still being
    /// processed. Shared rather than copied, as a transcript can be large; the library must not
    /// change it afterwards. Throws as `recordings` does.
    virtual std::shared_ptr<const MCPTranscript> transcript(const platform::Uuid& id) = 0;
};

}  // namespace voxwell::mcp
