// A record that cannot be written as JSON that reads back: a non-finite number, which the writer
// would turn into null. Thrown by the record writers of the voice records; a plain value.
#pragma once

#include <stdexcept>
#include <string>

namespace voxwell::core {

class EncodingError : public std::runtime_error {
public:
    /// `path` names the field, "profiles[1].score" for example.
    EncodingError(std::string path, std::string description)
        : std::runtime_error(path + ": " + description), path_(std::move(path)), description_(std::move(description)) {}

    const std::string& path() const noexcept { return path_; }
    const std::string& description() const noexcept { return description_; }

private:
    std::string path_;
    std::string description_;
};

}  // namespace voxwell::core
