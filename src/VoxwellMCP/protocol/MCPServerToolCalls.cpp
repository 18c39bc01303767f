// The road of a tools/call through the app's recording library: arguments, library, result text.
// A ToolError from any step is the model's to read; anything else is unexpected, logged by its
// kind only, and answered with the JSON-RPC internal error.
#include "VoxwellMCP/protocol/MCPServer.h"

#include "VoxwellMCP/protocol/ListArguments.h"
#include "VoxwellMCP/protocol/MCPLog.h"
#include "VoxwellMCP/protocol/RecordingListText.h"
#include "VoxwellMCP/protocol/ToolCatalog.h"
#include "VoxwellMCP/protocol/ToolError.h"
#include "VoxwellMCP/protocol/TranscriptArguments.h"
#include "VoxwellMCP/protocol/TranscriptPager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace voxwell::mcp {

namespace {

// The error's type name, never its message: messages may carry user data.
std::string typeName(const std::type_info* type) {
    if (type == nullptr) return "unknown";
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                           std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

std::string notFoundText(const platform::Uuid& id) {
    return "No finished recording has id " + id.text() +
           ". It may have been deleted or still be processing; use list_recordings.";
}

}  // namespace

MCPServer::Outcome MCPServer::callLibraryTool(std::string_view name, const JSONValue* arguments) const {
    try {
        const std::string timeZoneID = timeZone_();
        if (name == ToolCatalog::listRecordings) {
            const ListArguments parsed = ListArguments::parse(arguments, timeZoneID);
            const MCPRecordingPage page = library_->recordings(parsed.query());
            return textResult(listRecordingsText(page.items, page.total, page.knownTags, parsed, timeZoneID), false);
        }
        const TranscriptArguments parsed = TranscriptArguments::parse(arguments);
        const std::shared_ptr<const MCPTranscript> transcript = library_->transcript(parsed.id);
        if (!transcript) return textResult(notFoundText(parsed.id), true);
        return textResult(TranscriptPager::page(*transcript, parsed, timeZoneID), false);
    } catch (const ToolError& error) {
        return toolResult(error.text, true);
    } catch (...) {
        MCPLog::error("tool failed tool=" + std::string(name) + " error=" + typeName(abi::__cxa_current_exception_type()));
        return RPCError::internalError();
    }
}

}  // namespace voxwell::mcp
