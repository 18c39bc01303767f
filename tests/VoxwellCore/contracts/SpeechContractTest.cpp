/*
 * Checks the value types around speech recognition and the default methods of the engine
 * interface. The JSON tests read good input, write it back, then feed in bad input and compare the
 * kind, path or text of the DecodingError. The value tests cover parsing of names, equality and
 * hashing, where composed and decomposed accents count as the same text. The last test calls
 * defaults of SpeechEngine on a fake that overrides the methods beneath them, so the results show
 * what each default passes on.
 */
#include <gtest/gtest.h>

#include "VoxwellCore/contracts/DictationFiles.h"
#include "VoxwellCore/contracts/EngineInfo.h"
#include "VoxwellCore/contracts/LanguageHint.h"
#include "VoxwellCore/contracts/SpeechEngine.h"
#include "VoxwellCore/contracts/SpeechModelsFetchError.h"
#include "VoxwellCore/contracts/VocabularyTerm.h"

namespace voxwell::core {
namespace {

TEST(LanguageHintTest, ReadsTheTwoCases) {
    // A hint is an object whose single known key names the case. The language code sits one level
    // deeper, under "_0".
    EXPECT_EQ(LanguageHint::fromJSON(mcp::JSONValue::parse(R"({"automatic": {}})")), LanguageHint::automatic());
    EXPECT_EQ(LanguageHint::fromJSON(mcp::JSONValue::parse(R"({"language": {"_0": "de"}})")),
              LanguageHint::language("de"));
    // Keys other than the two cases are not counted.
    EXPECT_EQ(LanguageHint::fromJSON(mcp::JSONValue::parse(R"({"automatic": {}, "x": 1})")), LanguageHint::automatic());

    // Going through the encoded text, not just the JSON value, also proves that the written form
    // can be parsed again.
    for (const LanguageHint& hint : {LanguageHint::automatic(), LanguageHint::language("pt-BR")}) {
        EXPECT_EQ(LanguageHint::fromJSON(mcp::JSONValue::parse(hint.toJSON().encoded())), hint);
    }
    EXPECT_EQ(LanguageHint::automatic().toJSON().encoded(), R"({"automatic":{}})");
    EXPECT_EQ(LanguageHint::language("de").toJSON().encoded(), R"({"language":{"_0":"de"}})");
}

TEST(LanguageHintTest, FailuresNameTheirKindPathAndText) {
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
        const char* description;
    };
    const char* const wrongCount = "Invalid number of keys found, expected one.";
    // The count of known keys is checked first, and its error belongs to the hint itself.
    // "Automatic" with a capital is not a known key, so it counts as zero keys, not one. Once one
    // case is chosen, errors point deeper: a missing code is keyNotFound, a null one valueNotFound
    // and a number typeMismatch, all at hint.language._0. A null description means that the text
    // is not checked.
    const Case cases[] = {
        {"{}", DecodingError::Kind::typeMismatch, "hint", wrongCount},
        {R"({"automatic": {}, "language": {"_0": "de"}})", DecodingError::Kind::typeMismatch, "hint", wrongCount},
        {R"({"Automatic": {}})", DecodingError::Kind::typeMismatch, "hint", wrongCount},
        {R"({"language": {}})", DecodingError::Kind::keyNotFound, "hint.language._0",
         "No value associated with key \"_0\"."},
        {R"({"language": {"_0": 7}})", DecodingError::Kind::typeMismatch, "hint.language._0", nullptr},
        {R"({"language": {"_0": null}})", DecodingError::Kind::valueNotFound, "hint.language._0", nullptr},
        {R"({"language": "de"})", DecodingError::Kind::typeMismatch, "hint.language", nullptr},
        {R"({"automatic": []})", DecodingError::Kind::typeMismatch, "hint.automatic", nullptr},
        {R"("automatic")", DecodingError::Kind::typeMismatch, "hint", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            LanguageHint::fromJSON(mcp::JSONValue::parse(c.json), CodingPath::root("hint"));
            // Unlike FAIL, ADD_FAILURE does not leave the test, so the rows after a wrongly
            // accepted one still run.
            ADD_FAILURE() << "read";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.pathText(), c.path);
            if (c.description) {
                EXPECT_EQ(error.description(), c.description);
            }
        }
    }
}

TEST(LanguageHintTest, AutomaticAndAnEmptyCodeDiffer) {
    const std::hash<LanguageHint> hash;
    // An automatic hint must not be stored as an empty code, or these two would be equal. Unequal
    // values may share a hash in general; this test asks that the case itself changes it.
    EXPECT_NE(LanguageHint::automatic(), LanguageHint::language(""));
    EXPECT_NE(hash(LanguageHint::automatic()), hash(LanguageHint::language("")));
    EXPECT_EQ(hash(LanguageHint::language("de")), hash(LanguageHint::language("de")));
}

TEST(VocabularyTermTest, ComparesAndHashesByCanonicalEquivalence) {
    // Both terms read the same but differ in bytes, in the text and in the alias. Since they are
    // equal they must also hash alike, or an unordered container could hold both. The order of the
    // aliases still counts.
    const VocabularyTerm composed{"Ren\u00e9e", {"Caf\u00e9"}};
    const VocabularyTerm decomposed{"Rene\u0301e", {"Cafe\u0301"}};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<VocabularyTerm>{}(composed), std::hash<VocabularyTerm>{}(decomposed));
    EXPECT_NE(composed, (VocabularyTerm{"Ren\u00e9e", {}}));
    EXPECT_NE((VocabularyTerm{"a", {"b", "c"}}), (VocabularyTerm{"a", {"c", "b"}}));
}

// An empty alias list is written as [], not left out, because a reader rejects a term without that
// key.
TEST(VocabularyTermTest, BothKeysAreWrittenAndRequired) {
    const VocabularyTerm read = VocabularyTerm::fromJSON(mcp::JSONValue::parse(R"({"text": "Voxwell", "aliases": []})"));
    EXPECT_EQ(read, (VocabularyTerm{"Voxwell", {}}));
    EXPECT_EQ(read.toJSON().encoded(), R"({"aliases":[],"text":"Voxwell"})");
    const VocabularyTerm full{"Kubernetes", {"k8s", "kube"}};
    EXPECT_EQ(VocabularyTerm::fromJSON(mcp::JSONValue::parse(full.toJSON().encoded())), full);

    struct Case {
        const char* json;
        const char* path;
    };
    // The path names the innermost value at fault: in ["b", 2] the second alias is wrong, and
    // indexes start at 0, hence aliases[1]. For "[]" the root itself has the wrong type, so the
    // path is empty.
    const Case failures[] = {
        {R"({"text": "Voxwell"})", "aliases"},
        {R"({"aliases": []})", "text"},
        {R"({"text": 3, "aliases": []})", "text"},
        {R"({"text": "a", "aliases": ["b", 2]})", "aliases[1]"},
        {R"({"text": "a", "aliases": null})", "aliases"},
        {"[]", ""},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.json);
        try {
            VocabularyTerm::fromJSON(mcp::JSONValue::parse(c.json));
            ADD_FAILURE() << "read";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.pathText(), c.path);
        }
    }
}

TEST(SpeechValuesTest, RawTextsEventsAndErrors) {
    EXPECT_EQ(parseEngineKind("rillet"), EngineKind::rillet);
    EXPECT_EQ(parseEngineKind("Rillet"), std::nullopt);
    EXPECT_EQ(parseMicPermission("denied"), MicPermission::denied);
    EXPECT_EQ(parseMicPermission("Denied"), std::nullopt);

    // An absent system level is not the same as any number, so a recording without system sound
    // can be told from one with it.
    const RecordingEvent withSystem = Recording::Tick{2.5, 0.3f, 0.1f};
    const RecordingEvent withoutSystem = Recording::Tick{2.5, 0.3f, std::nullopt};
    EXPECT_NE(withSystem, withoutSystem);
    EXPECT_EQ(withSystem, (RecordingEvent{Recording::Tick{2.5, 0.3f, 0.1f}}));
    // The same kind of ending with another message is another event.
    EXPECT_NE(RecordingEvent{Recording::EndedBySystem{RecordingEndReason::withMessage("disk")}},
              RecordingEvent{Recording::EndedBySystem{RecordingEndReason::withMessage("full")}});

    // Live text is empty only when both parts are; "hel" in the second is enough.
    EXPECT_FALSE((LiveText{"", "hel"}).isEmpty());
    EXPECT_TRUE((LiveText{"", ""}).isEmpty());

    EXPECT_EQ(EngineError::failed("x"), EngineError::failed("x"));
    EXPECT_NE(EngineError::failed("x"), EngineError::failed("y"));
    EXPECT_NE(EngineError::noSpeech(), EngineError::tooShort());
    // The message for missing models gives a status of the failed kind, not a kind of its own.
    EXPECT_EQ(ModelStatus::withMessage(std::string(missingModelsText)).kind(), ModelStatusKind::failed);
    EXPECT_NE(ModelStatus(ModelStatusKind::ready), ModelStatus(ModelStatusKind::preparing));

    EXPECT_EQ(SpeechModelsFetchError::incomplete().message(), "The downloaded speech models are incomplete. Try again.");
    EXPECT_NE(SpeechModelsFetchError::incomplete(), SpeechModelsFetchError::downloadFailed());
    EXPECT_EQ(DictationFiles::prefix, "dictation-");

    // The copy differs in its stems alone, so this fails if equality leaves that field out.
    CapturedAudio audio{"/a.m4a", 3, {1.5}, {0.5f}, std::nullopt, std::nullopt};
    CapturedAudio withStems = audio;
    withStems.stems = CaptureStems{"/Stems/a.mic.wav", "/Stems/a.system.wav"};
    EXPECT_NE(audio, withStems);
}

TEST(SpeechValuesTest, EngineInfoComparesEveryFieldAndTheEmbeddingModelByItsThree) {
    const EngineInfo info{EngineKind::rillet, "Parakeet", "parakeet-tdt", {"resnet34", "r1", 256}};
    EXPECT_EQ(info, (EngineInfo{EngineKind::rillet, "Parakeet", "parakeet-tdt", {"resnet34", "r1", 256}}));
    // A composed and a decomposed accent are the same text.
    EXPECT_EQ((EngineInfo{EngineKind::fake, "Caf\u00e9", "id", {}}), (EngineInfo{EngineKind::fake, "Cafe\u0301", "id", {}}));
    // Each entry differs from info in exactly one field, so a field forgotten in the comparison
    // shows up as one failing entry. The last three change the parts of the embedding model in
    // turn: name, revision and size. The second differs only in the case of its first letter.
    const EngineInfo changed[] = {
        {EngineKind::fake, "Parakeet", "parakeet-tdt", {"resnet34", "r1", 256}},
        {EngineKind::rillet, "parakeet", "parakeet-tdt", {"resnet34", "r1", 256}},
        {EngineKind::rillet, "Parakeet", "parakeet-tdt-v3", {"resnet34", "r1", 256}},
        {EngineKind::rillet, "Parakeet", "parakeet-tdt", {"resnet50", "r1", 256}},
        {EngineKind::rillet, "Parakeet", "parakeet-tdt", {"resnet34", "r2", 256}},
        {EngineKind::rillet, "Parakeet", "parakeet-tdt", {"resnet34", "r1", 512}},
    };
    for (const EngineInfo& other : changed) EXPECT_NE(info, other) << other.asrModelID << " " << other.embeddingModel.key();
}

// Records what the engine's defaults call, and fails on request.
class FakeEngine : public SpeechEngine {
public:
    EngineInfo info() const override { return {EngineKind::fake, "Fake", "fake-asr", EmbeddingModelID::fake()}; }
    void prepareModels(const std::function<void(const PrepareEvent&)>&, std::stop_token) override {}
    void warmUp(std::stop_token) override {
        // Counted before the throw, so a failed warm-up is counted too.
        ++warmUps;
        if (warmUpFails) throw EngineError::modelsMissing();
    }
    MicPermission requestMicPermission(std::stop_token) override { return MicPermission::granted; }
    std::unique_ptr<LiveRecording> startRecording(const RecordingRequest&, std::stop_token) override { return nullptr; }
    CapturedAudio importAudio(const std::filesystem::path&, const std::filesystem::path&, std::stop_token) override {
        return {};
    }
    ModelStatus modelStatus() const override { return ModelStatusKind::ready; }
    void deleteModels(std::stop_token) override {}
    std::string transcribe(const std::filesystem::path&, const LanguageHint&, std::stop_token) override { return {}; }
    // Returns its arguments joined by "|", so a caller can read from the result what was passed
    // in. A hint without a code appears as "auto", and the vocabulary only as its size.
    std::string dictate(const std::filesystem::path& audio, const LanguageHint& language,
                        const std::vector<VocabularyTerm>& vocabulary, std::stop_token) override {
        if (dictationFails) throw EngineError::noSpeech();
        return audio.string() + "|" + language.code().value_or("auto") + "|" + std::to_string(vocabulary.size());
    }
    LanguageHint detectLanguage(const std::filesystem::path&, std::stop_token) override {
        return LanguageHint::automatic();
    }
    void releaseModels(std::stop_token) override {}
    MicPermission micPermission(std::stop_token) override { return MicPermission::granted; }

    // Set and read by the test directly; the two switches stay on once set, until the object is
    // gone.
    int warmUps = 0;
    bool warmUpFails = false;
    bool dictationFails = false;
};

TEST(SpeechEngineTest, DefaultsFailDelegateOrWarmUp) {
    FakeEngine fake;
    // Both names refer to one object: the calls go through the interface, while the counter and
    // switches are reached through fake.
    SpeechEngine& engine = fake;
    const RecordingRequest request{"/r.m4a", true, LanguageHint::language("de"), CaptureSources::macAudio, std::nullopt};
    // The default refuses with an error. It does not fall back to startRecording, which in the
    // fake returns null without throwing and would end in the failure below.
    try {
        engine.startSystemAudioRecording(request, {});
        ADD_FAILURE() << "started";
    } catch (const EngineError& error) {
        EXPECT_EQ(error, EngineError::sourceUnavailable());
    }

    // Path, language and the single term reach dictate, as "/d.wav|fr|1" shows. The text "before
    // cursor" appears nowhere in the result, so the default gives the same answer as plain
    // dictation.
    EXPECT_EQ(engine.dictateWithContext("/d.wav", LanguageHint::language("fr"), {{"Voxwell", {}}}, "before cursor", {}),
              "/d.wav|fr|1");
    fake.dictationFails = true;
    // An error thrown by dictate must pass through the default unchanged in type, not become an
    // empty text.
    EXPECT_THROW(engine.dictateWithContext("/d.wav", LanguageHint::automatic(), {}, "", {}), EngineError);

    // The default warms the engine up once per call, and lets a failure out to the caller.
    engine.prepareForLanguage(LanguageHint::language("ja"), {});
    EXPECT_EQ(fake.warmUps, 1);
    fake.warmUpFails = true;
    try {
        engine.prepareForLanguage(LanguageHint::automatic(), {});
        ADD_FAILURE() << "prepared";
    } catch (const EngineError& error) {
        EXPECT_EQ(error, EngineError::modelsMissing());
    }
    // One call that worked and one that threw make 2, which also shows that a failed warm-up is
    // not tried again.
    EXPECT_EQ(fake.warmUps, 2);
}

}  // namespace
}  // namespace voxwell::core
