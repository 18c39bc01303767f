/*
 * Builds the credit rows as function-local statics, so each table is made on its first call and
 * handed out by reference from then on. Every row passes through one helper that decides from the
 * licence identifier whether the row keeps a licence text. The joined list copies both tables and
 * the id set is made from the joined list, so a row added to either table reaches both. Calls run
 * one way, from the derived tables down to the set of licences with text; a call back up would
 * re-enter a static that is still being initialised.
 */
#include "VoxwellCore/config/Attributions.h"

#include <array>
#include <utility>

#include "VoxwellCore/config/LicenceTexts.h"

namespace voxwell::core::Attributions {

namespace {

// No published copy of version 1.1 could be had; the text names the agreement and its address.
constexpr std::string_view openMDWTitleAndAddress =
    "OpenMDW License Agreement, version 1.1 (OpenMDW-1.1)\n\n"
    "The full text of the agreement is published at\n"
    "https://raw.githubusercontent.com/OpenMDW/OpenMDW/refs/heads/main/1.1/LICENSE.openmdw\n";

// The licence decides, not the caller: a text passed for "CC-BY-4.0" is dropped, because that
// identifier is not in the set. A listed licence with no text passed gives an empty string rather
// than none, so a row under "MIT" has to be given its text.
std::optional<std::string> textFor(std::string_view licence, std::string_view text) {
    if (!licencesWithText().contains(licence)) return std::nullopt;
    return std::string(text);
}

Attribution row(std::string id, std::string name, std::string licence, std::string url, std::string notes,
                std::string_view text = {}) {
    // Has to come before the return: braces are evaluated from left to right, so `licence` would
    // already be moved from by the time the last field looked it up.
    std::optional<std::string> licenceText = textFor(licence, text);
    return Attribution{std::move(id), std::move(name), std::move(licence), std::move(url), std::move(notes),
                       std::move(licenceText)};
}

}  // namespace

std::string_view openMDWLicenceText() { return openMDWTitleAndAddress; }
std::string_view apacheLicenceText() { return LicenceTexts::apache20(); }
// The credited project's own copy (its copyright line) and the framework's own notices and the
// licences of the code it includes are not at hand: both carry the published MIT text.
std::string_view dictationAppLicenceText() { return LicenceTexts::mitTemplate(); }
std::string_view updateFrameworkLicenceText() { return LicenceTexts::mitTemplate(); }

// The transparent std::less<> lets a string_view be looked up without building a string. The first
// table to be built calls this for its rows, so this static is initialised inside that table's own
// initialisation.
const std::set<std::string, std::less<>>& licencesWithText() {
    static const std::set<std::string, std::less<>> licences{"Apache-2.0", "OpenMDW-1.1", "MIT"};
    return licences;
}

// The package's maker publishes the converted model files; like the package's own address, theirs
// stand as placeholders until the app names them.
const std::vector<Attribution>& primary() {
    // The initialiser runs once even when several threads make the first call; the others wait
    // until the rows are complete.
    static const std::vector<Attribution> rows{
        row("parakeet", "NVIDIA Parakeet TDT 0.6B v3", "CC-BY-4.0", "https://huggingface.co/nvidia/parakeet-tdt-0.6b-v3",
            "Speech recognition model by NVIDIA. Converted to Core ML by the maker of the RilletAudio package and "
            "otherwise used without change. Licensed under the Creative Commons Attribution 4.0 International "
            "licence."),
        row("community-1", "pyannote speaker-diarization-community-1", "CC-BY-4.0",
            "https://huggingface.co/pyannote/speaker-diarization-community-1",
            "Speaker separation pipeline by pyannote: its segmentation model, the WeSpeaker ResNet34 voice embedding "
            "model and PLDA parameters for VBx clustering, each the work of its authors as credited in its "
            "publication. Converted to Core ML by the maker of the RilletAudio package as modified files: fixed and "
            "enumerated input shapes, mixed-precision storage, and the FBank front end separated from the embedding "
            "back end. Converted files: https://example.invalid/rilletaudio/models/speaker-diarization-community-1; "
            "their notice: https://example.invalid/rilletaudio/models/speaker-diarization-community-1/NOTICE. "
            "Licensed under the Creative Commons Attribution 4.0 International licence."),
        row("nemotron-3-diarization", "NVIDIA Nemotron 3 Diarization", "OpenMDW-1.1", "https://huggingface.co/nvidia",
            "Speaker diarization model by NVIDIA that decides who speaks when, for up to eight speakers. Converted "
            "to Core ML by the maker of the RilletAudio package (fast128 preset, 16-bit floating point); converted "
            "files: https://example.invalid/rilletaudio/models/nemotron-3-diarization. Otherwise used without "
            "change. Licensed under the OpenMDW License Agreement, version 1.1.",
            openMDWLicenceText()),
        row("rilletaudio", "RilletAudio", "Apache-2.0", "https://example.invalid/rilletaudio",
            "On-device speech recognition and speaker separation library by its maker, version 0.18.4.",
            apacheLicenceText()),
        row("dictation-app", "Dictation app (to be named)", "MIT", "https://example.invalid/dictation-app",
            "A dictation app by its team. How this app learns a word from the user's fix to a dictation is adapted, "
            "with changes, from that app's correction learner.",
            dictationAppLicenceText()),
    };
    return rows;
}

const std::vector<Attribution>& secondary() {
    static const std::vector<Attribution> rows{
        row("parakeet-ctc-110m", "NVIDIA Parakeet TDT-CTC 110M", "CC-BY-4.0",
            "https://huggingface.co/nvidia/parakeet-tdt_ctc-110m",
            "Speech recognition model by NVIDIA. Dictation uses its CTC output to recognise the words of the user's "
            "word list. Converted to Core ML by the maker of the RilletAudio package; converted files: "
            "https://example.invalid/rilletaudio/models/parakeet-tdt-ctc-110m. Otherwise used without change. "
            "Licensed under the Creative Commons Attribution 4.0 International licence."),
        row("update-framework", "Software update framework (to be named)", "MIT",
            "https://example.invalid/update-framework",
            "The software update framework (version to be named). It checks for, downloads and installs new "
            "versions of the app. It includes code under the further licences listed in its licence text.",
            updateFrameworkLicenceText()),
    };
    return rows;
}

const std::vector<Attribution>& all() {
    // The lambda lets the list be filled in steps and still be const. It holds copies: five
    // primary rows and two secondary ones give seven, in that order.
    static const std::vector<Attribution> rows = [] {
        std::vector<Attribution> joined = primary();
        // Both iterators belong to one vector because secondary() returns a reference; with a
        // return by value they would come from two different temporaries.
        joined.insert(joined.end(), secondary().begin(), secondary().end());
        return joined;
    }();
    return rows;
}

const std::set<std::string, std::less<>>& ids() {
    static const std::set<std::string, std::less<>> identifiers = [] {
        std::set<std::string, std::less<>> made;
        // The set sorts the ids and folds equal ones together, so its size matches the number of
        // rows only while each id is unique.
        for (const Attribution& attribution : all()) made.insert(attribution.id);
        return made;
    }();
    return identifiers;
}

// Compares whole identifiers one after another: "MIT" finds its page, "mit" finds none.
std::optional<std::string_view> licenceURL(std::string_view licence) {
    // The array size has to equal the number of entries. A spare slot would hold two empty views,
    // and an empty licence would then match it and give an empty page instead of none.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> pages{{
        {"CC-BY-4.0", ccByLicenceURL},
        {"Apache-2.0", apacheLicenceURL},
        {"OpenMDW-1.1", openMDWLicenceURL},
        {"MIT", mitLicenceURL},
    }};
    for (const auto& [identifier, page] : pages) {
        if (identifier == licence) return page;
    }
    return std::nullopt;
}

}  // namespace voxwell::core::Attributions
