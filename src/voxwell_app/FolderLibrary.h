// The stand-in app's recording library: every "<name>.recording.json" of one folder with the
// transcript document it names, read once when the library is built. The records never change
// afterwards, so any number of requests may query it at once.
#pragma once

#include "VoxwellMCP/protocol/MCPLibrary.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace voxwell::app {

class FolderLibrary final : public mcp::MCPLibrary {
public:
    /// Gets a line for every file that could not be read; the others are served.
    using Problem = std::function<void(const std::string& line)>;

    /// A missing folder gives an empty library.
    FolderLibrary(const std::filesystem::path& folder, const Problem& problem);

    /// Newest first. Search words must each appear in the title, a speaker's name or the
    /// transcript; a speaker matches by part of a named or recognised name; a tag by its whole
    /// name, with or without its emoji, in any letter case.
    mcp::MCPRecordingPage recordings(const mcp::MCPRecordingQuery& query) override;
    std::shared_ptr<const mcp::MCPTranscript> transcript(const platform::Uuid& id) override;

    std::size_t size() const { return recordings_.size(); }

private:
    struct Recording {
        /// Handed out as it is: the records never change.
        std::shared_ptr<const mcp::MCPTranscript> transcript;
        /// Title, speaker names and transcript text, lower-cased and composed (NFC), for the search words.
        std::string searchText;
    };

    bool matches(const Recording& recording, const mcp::MCPRecordingQuery& query) const;

    std::vector<Recording> recordings_;  // newest first
    std::vector<std::string> tags_;      // every tag name once, sorted
};

}  // namespace voxwell::app
