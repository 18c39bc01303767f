// The app's speech engine: its models and their preparation, the microphone permission, recording
// with live text, and speech to text. The app implements and drives it (the library never calls
// it); asynchronous members block on the caller's task and fail with EngineError. Three operations
// come with every engine in a default form.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "VoxwellCore/contracts/CapturedAudio.h"
#include "VoxwellCore/contracts/EngineError.h"
#include "VoxwellCore/contracts/EngineInfo.h"
#include "VoxwellCore/contracts/LanguageHint.h"
#include "VoxwellCore/contracts/LiveRecording.h"
#include "VoxwellCore/contracts/MicPermission.h"
#include "VoxwellCore/contracts/ModelStatus.h"
#include "VoxwellCore/contracts/PrepareEvent.h"
#include "VoxwellCore/contracts/RecordingRequest.h"
#include "VoxwellCore/contracts/VocabularyTerm.h"

namespace voxwell::core {

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    /// The engine, its speech-recognition model and its speaker-embedding model.
    virtual EngineInfo info() const = 0;
    /// Prepares the models, reporting each step.
    virtual void prepareModels(const std::function<void(const PrepareEvent&)>& onEvent, std::stop_token token) = 0;
    /// Runs the models once so that the first real use is fast.
    virtual void warmUp(std::stop_token token) = 0;
    /// Asks the user for the microphone when not yet decided; gives the permission.
    virtual MicPermission requestMicPermission(std::stop_token token) = 0;
    virtual std::unique_ptr<LiveRecording> startRecording(const RecordingRequest& request, std::stop_token token) = 0;
    /// Copies an audio file into `destination` as a recording of its own.
    virtual CapturedAudio importAudio(const std::filesystem::path& source, const std::filesystem::path& destination,
                                      std::stop_token token) = 0;
    virtual ModelStatus modelStatus() const = 0;
    virtual void deleteModels(std::stop_token token) = 0;
    /// The text of a recording.
    virtual std::string transcribe(const std::filesystem::path& audio, const LanguageHint& language,
                                   std::stop_token token) = 0;
    /// The text of a dictation, with the user's words recognised.
    virtual std::string dictate(const std::filesystem::path& audio, const LanguageHint& language,
                                const std::vector<VocabularyTerm>& vocabulary, std::stop_token token) = 0;
    virtual LanguageHint detectLanguage(const std::filesystem::path& audio, std::stop_token token) = 0;
    /// Frees the models' memory until the next use.
    virtual void releaseModels(std::stop_token token) = 0;
    virtual MicPermission micPermission(std::stop_token token) = 0;

    // Operations that come with every engine.

    /// Recording the computer's audio alone; an engine without it fails with sourceUnavailable.
    virtual std::unique_ptr<LiveRecording> startSystemAudioRecording(const RecordingRequest&, std::stop_token) {
        throw EngineError::sourceUnavailable();
    }
    /// Dictation with the text around the cursor; the default does without it.
    virtual std::string dictateWithContext(const std::filesystem::path& audio, const LanguageHint& language,
                                           const std::vector<VocabularyTerm>& vocabulary, const std::string& context,
                                           std::stop_token token) {
        static_cast<void>(context);
        return dictate(audio, language, vocabulary, std::move(token));
    }
    /// Gets ready for a language; the default warms the models up whatever the language.
    virtual void prepareForLanguage(const LanguageHint& language, std::stop_token token) {
        static_cast<void>(language);
        warmUp(std::move(token));
    }
};

}  // namespace voxwell::core
