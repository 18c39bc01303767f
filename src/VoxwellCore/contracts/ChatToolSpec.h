// The two transcript tools a language model may call in a chat about one recording, as the model
// is shown them, and the texts handed back when a call goes wrong. Constants: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/transcript/ValueIdentity.h"

namespace voxwell::core::ChatToolSpec {

struct Parameter {
    std::string name;
    std::string description;

    friend bool operator==(const Parameter& a, const Parameter& b) {
        return sameText(a.name, b.name) && sameText(a.description, b.description);
    }
};

struct Tool {
    std::string name;
    std::string description;
    std::vector<Parameter> parameters;

    friend bool operator==(const Tool& a, const Tool& b) {
        return sameText(a.name, b.name) && sameText(a.description, b.description) && a.parameters == b.parameters;
    }
};

namespace Search {
inline constexpr std::string_view name = "searchTranscript";
inline constexpr std::string_view description =
    "Finds passages of the transcript that use the given words, with their times and speakers.";
const Parameter& query();
}  // namespace Search

namespace Read {
inline constexpr std::string_view name = "readTranscript";
inline constexpr std::string_view description = "Reads what was said between two times of the recording.";
const Parameter& from();
const Parameter& to();
}  // namespace Read

/// What the model is offered: search first, then reading.
const std::vector<Tool>& tools();

/// The arguments of a tool call are not a JSON object.
inline constexpr std::string_view invalidArgumentsText =
    "The arguments were not valid JSON. Call the tool again with JSON arguments, for example "
    "{\"query\": \"budget\"} or {\"from\": \"1:05\", \"to\": \"2:30\"}.";
/// A search call has no usable "query".
inline constexpr std::string_view missingQueryText =
    "Give query: a few words to look for, such as a name, a place or a topic.";
/// The call names a tool other than the two.
inline constexpr std::string_view unknownToolText =
    "There is no tool by that name. Use searchTranscript or readTranscript.";
inline constexpr std::string_view noAnswerText = "Couldn't answer that from the transcript.";

}  // namespace voxwell::core::ChatToolSpec
