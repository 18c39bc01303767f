/*
 * Turns the chain of path steps into owned keys and text, and builds the errors that carry them. A
 * CodingPath only points at its parents and views its names, so the keys are copied while the
 * chain is still alive; an error can then travel up past the frames that held it. The message is
 * composed once, at construction.
 */
#include "VoxwellCore/base/DecodingError.h"

#include <algorithm>
#include <utility>

namespace voxwell::core {

std::vector<CodingKey> CodingPath::keys() const {
    std::vector<CodingKey> steps;
    // Runs from the innermost step up to the root, hence the reversal at the end. A step that is
    // no element and has an empty key adds nothing, which is how the bare root drops out.
    for (const CodingPath* step = this; step; step = step->parent) {
        if (step->isElement) {
            steps.push_back(CodingKey{{}, step->index});
        } else if (!step->key.empty()) {
            steps.push_back(CodingKey{std::string(step->key), std::nullopt});
        }
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

std::string CodingPath::text() const { return codingPathText(keys()); }

std::string codingPathText(const std::vector<CodingKey>& keys) {
    std::string text;
    for (const CodingKey& key : keys) {
        if (key.index) {
            text += "[" + std::to_string(*key.index) + "]";
        } else {
            // Indices attach directly and a leading key gets no dot: turns, 2, range gives
            // "turns[2].range".
            if (!text.empty()) text += '.';
            text += key.name;
        }
    }
    return text;
}

namespace {

// Gives, for example, "typeMismatch at turns[2]: Expected to decode Int64."; an empty path leaves
// out the "at" part.
std::string whatText(DecodingError::Kind kind, const std::vector<CodingKey>& path, const std::string& description) {
    std::string text(rawValue(kind));
    const std::string at = codingPathText(path);
    if (!at.empty()) text += " at " + at;
    return text + ": " + description;
}

}  // namespace

// The base class is initialised first, so the message is built before the path and description are
// moved from.
DecodingError::DecodingError(Kind kind, std::vector<CodingKey> codingPath, std::string description)
    : std::runtime_error(whatText(kind, codingPath, description)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      description_(std::move(description)) {}

std::string DecodingError::pathText() const { return codingPathText(codingPath_); }

DecodingError DecodingError::keyNotFound(const CodingPath& object, std::string_view key) {
    // The path includes the missing key itself, so callers pass the enclosing object.
    return DecodingError(Kind::keyNotFound, object / key, "No value associated with key \"" + std::string(key) + "\".");
}

DecodingError DecodingError::typeMismatch(const CodingPath& at, std::string_view expected) {
    return DecodingError(Kind::typeMismatch, at, "Expected to decode " + std::string(expected) + ".");
}

DecodingError DecodingError::valueNotFound(const CodingPath& at, std::string_view expected) {
    return DecodingError(Kind::valueNotFound, at, "Expected " + std::string(expected) + " but found null instead.");
}

DecodingError DecodingError::dataCorrupted(const CodingPath& at, std::string description) {
    return DecodingError(Kind::dataCorrupted, at, std::move(description));
}

std::string_view rawValue(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::typeMismatch: return "typeMismatch";
        case DecodingError::Kind::valueNotFound: return "valueNotFound";
        case DecodingError::Kind::keyNotFound: return "keyNotFound";
        case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    return "dataCorrupted";
}

}  // namespace voxwell::core
