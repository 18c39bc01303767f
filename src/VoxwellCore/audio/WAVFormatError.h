// The one error of the WAV readers and of repair: a file that is no RIFF/WAVE file, one too short
// for what was asked, or a RIFF/WAVE file this system cannot use (with the reason as text).
// A plain value; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace voxwell::core {

class WAVFormatError : public std::runtime_error {
public:
    enum class Kind { unsupported, tooShort, notWAV };

    static WAVFormatError unsupported(std::string text) { return WAVFormatError(Kind::unsupported, std::move(text)); }
    /// The refusal of a format: "format <tag>, <bits>-bit, <channels> ch", in plain decimal.
    static WAVFormatError unsupportedFormat(std::uint32_t tag, std::uint32_t bits, std::uint32_t channels) {
        return unsupported("format " + std::to_string(tag) + ", " + std::to_string(bits) + "-bit, " +
                           std::to_string(channels) + " ch");
    }
    static WAVFormatError tooShort() { return WAVFormatError(Kind::tooShort, {}); }
    static WAVFormatError notWAV() { return WAVFormatError(Kind::notWAV, {}); }

    Kind kind() const noexcept { return kind_; }
    /// Why an unsupported file cannot be used; empty for the other kinds.
    const std::string& text() const noexcept { return text_; }

    friend bool operator==(const WAVFormatError& a, const WAVFormatError& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    WAVFormatError(Kind kind, std::string text)
        : std::runtime_error(kind == Kind::unsupported ? "unsupported WAV file: " + text
                             : kind == Kind::tooShort  ? std::string("WAV file too short")
                                                       : std::string("not a WAV file")),
          kind_(kind),
          text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

}  // namespace voxwell::core
