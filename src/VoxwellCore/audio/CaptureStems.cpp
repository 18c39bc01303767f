/*
 * Derives the paths of a recording's stem files from the path of its audio file. The beside
 * function fixes the mic and system paths, and the cleaned and scratch paths are then worked out
 * from the mic path alone. Only paths are computed; no file is created or checked.
 */
#include "VoxwellCore/audio/CaptureStems.h"

namespace voxwell::core {

namespace {

/// The mic stem's location with its last extension replaced by `extension`.
std::filesystem::path besideMic(const std::filesystem::path& mic, std::string_view extension) {
    // Only the last extension is swapped: "a.b.wav" with "clean.wav" becomes "a.b.clean.wav" in
    // the same folder.
    return mic.parent_path() / (CaptureStems::withoutLastExtension(mic.filename().string()) + "." + std::string(extension));
}

}  // namespace

std::string CaptureStems::withoutLastExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A leading dot is part of the name, so ".wav" stays whole instead of becoming empty, while
    // "talk.v2.m4a" gives "talk.v2".
    if (dot == std::string_view::npos || dot == 0) return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

// The audio file's extension does not count: "talk.m4a" and "talk.wav" in one folder lead to the
// same stems.
CaptureStems CaptureStems::beside(const std::filesystem::path& audioURL) {
    const std::filesystem::path folder = audioURL.parent_path() / directoryName;
    const std::string base = withoutLastExtension(audioURL.filename().string());
    return CaptureStems{folder / fileName(base, CaptureStream::mic), folder / fileName(base, CaptureStream::system)};
}

std::string CaptureStems::fileName(std::string_view base, CaptureStream stream) {
    return std::string(base) + "." + std::string(rawValue(stream)) + ".wav";
}

std::filesystem::path CaptureStems::cleanedMic() const { return besideMic(mic, "clean.wav"); }

std::array<std::filesystem::path, 2> CaptureStems::scratch() const {
    return {besideMic(mic, "clean.part.wav"), besideMic(mic, "mix.part.wav")};
}

std::array<std::filesystem::path, 5> CaptureStems::all() const {
    // Taken from scratch(), so the list follows any change to the scratch names.
    const auto [cleanPart, mixPart] = scratch();
    return {mic, system, cleanedMic(), cleanPart, mixPart};
}

}  // namespace voxwell::core
