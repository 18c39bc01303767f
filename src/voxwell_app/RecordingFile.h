// One recording of the stand-in app's library folder: a JSON record ("<name>.recording.json") that
// names its transcript document beside it. Reading is strict about types and lenient about absent
// optional members. Pure functions over values: any thread.
#pragma once

#include "VoxwellJSON/JSONValue.h"
#include "VoxwellMCP/protocol/MCPRecords.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace voxwell::app {

/// A record that cannot be read, with what was wrong in it.
struct RecordingFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RecordingFile {
    /// The file suffix of a record.
    static constexpr std::string_view suffix = ".recording.json";

    mcp::MCPRecordingSummary summary;
    /// The transcript document's file name in the same folder; absent for a summary-only recording.
    std::optional<std::string> transcriptFile;

    /// Throws RecordingFileError. `created_at` is ISO 8601 with a zone ("2026-03-02T09:30:00Z").
    static RecordingFile fromJSON(const mcp::JSONValue& json);
};

}  // namespace voxwell::app
