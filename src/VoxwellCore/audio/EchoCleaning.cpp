#include "VoxwellCore/audio/EchoCleaning.h"

#include <cerrno>
#include <optional>

#include "VoxwellCore/audio/EchoCancellerFiles.h"
#include "VoxwellCore/audio/WAVFormatError.h"
#include "VoxwellCore/audio/WAVHeaderInfo.h"
#include "platform/Files.h"

namespace voxwell::core::EchoCleaning {
namespace {

namespace fs = std::filesystem;

bool isWAVName(const fs::path& audio) {
    const std::string name = audio.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == "wav";
}

bool isThere(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

/// fsync of a folder, so that a rename in it survives a crash.
void syncFolder(const fs::path& folder) {
    const fs::path path = folder.empty() ? fs::path(".") : folder;
    if (const std::error_code error = platform::syncDirectory(path)) throw fs::filesystem_error("fsync", path, error);
}

void moveOrThrow(const Rename& rename, const fs::path& from, const fs::path& to) {
    if (const std::error_code error = rename(from, to)) throw fs::filesystem_error("rename", from, to, error);
}

/// Puts `replacement` in the place of `target` in one step. Across volumes (EXDEV) it is first
/// copied to a temporary file beside the target, synchronised, and renamed from there.
void replace(const Rename& rename, const fs::path& replacement, const fs::path& target) {
    const std::error_code error = rename(replacement, target);
    if (!error) {
        syncFolder(target.parent_path());
        return;
    }
    if (error != std::errc::cross_device_link) throw fs::filesystem_error("rename", replacement, target, error);
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".replacing");
    try {
        fs::copy_file(replacement, temporary, fs::copy_options::overwrite_existing);
        platform::FileHandle(temporary, platform::FileAccess::readWrite).sync();
        moveOrThrow(rename, temporary, target);
    } catch (...) {
        platform::removeFile(temporary);
        throw;
    }
    syncFolder(target.parent_path());
}

/// The header of a file, or nothing when it does not read; such a file fails later, where its
/// samples are read.
std::optional<WAVHeaderInfo> headerIfReadable(const fs::path& file) {
    try {
        return WAVHeaderInfo::read(file);
    } catch (const WAVFormatError&) {
    } catch (const fs::filesystem_error&) {
    }
    return std::nullopt;
}

/// Stems at another rate than the recording would mix to a recording of the wrong length and
/// pitch. They are refused before the cancelling pass, which would otherwise run to the end on
/// every call only to be refused.
void refuseAnotherRate(const fs::path& audio, const CaptureStems& stems) {
    const std::optional<WAVHeaderInfo> recording = headerIfReadable(audio);
    const std::optional<WAVHeaderInfo> system = headerIfReadable(stems.system);
    if (recording && system) EchoCanceller::requireOneRate(*recording, *system);
}

}  // namespace

void removeScratch(const CaptureStems& stems) {
    for (const fs::path& file : stems.scratch()) platform::removeFile(file);
}

Outcome run(const fs::path& audio, const EchoCancellerPolicy& policy, const Rename& renameGiven) {
    const Rename rename = renameGiven ? renameGiven : Rename(platform::renameFile);
    const CaptureStems stems = CaptureStems::beside(audio);
    if (!isWAVName(audio)) return NoStems{};
    if (!isThere(audio) || !isThere(stems.mic) || !isThere(stems.system)) return NoStems{};
    if (isThere(stems.cleanedMic())) return AlreadyDone{};
    removeScratch(stems);
    const auto [cleanPart, mixPart] = stems.scratch();
    try {
        refuseAnotherRate(audio, stems);
        const EchoCancellerReport report = EchoCanceller::clean(stems.mic, stems.system, cleanPart, policy, 300);
        if (report.ownBlocks + report.borrowedBlocks < 1) {
            removeScratch(stems);
            return NothingToRemove{report};
        }
        const WAVHeaderInfo recording = WAVHeaderInfo::read(audio);
        EchoCanceller::mix(stems.system, cleanPart, EchoCanceller::totalFrames(recording), mixPart);
        replace(rename, mixPart, audio);
        moveOrThrow(rename, cleanPart, stems.cleanedMic());
        syncFolder(stems.cleanedMic().parent_path());
        removeScratch(stems);
        return Cleaned{report};
    } catch (...) {
        removeScratch(stems);
        throw;
    }
}

}  // namespace voxwell::core::EchoCleaning
