// The app's side of a summary run, for tests: a counting gate, recorders of waits and progress, a
// stop source, and the app's whole road from speaker turns to the stored bytes read back. One test
// thread at a time.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ScriptedGenerator.h"
#include "VoxwellCore/summaries/ChunkedSummariser.h"
#include "VoxwellCore/summaries/RecordingSummary.h"
#include "VoxwellCore/summaries/StoredSummary.h"
#include "VoxwellCore/summaries/SummaryInput.h"
#include "VoxwellCore/summaries/SummaryPrompts.h"
#include "platform/Uuid.h"

namespace voxwell::core::testing {

struct SummaryHost {
    std::shared_ptr<ScriptedGenerator> generator = std::make_shared<ScriptedGenerator>();
    std::optional<std::string> guidance;
    std::stop_source stop;

    int gateCalls = 0;
    /// Run inside the gate with the number of its call (from 1); may throw or stop the run.
    std::function<void(int)> gateAction;
    std::vector<std::chrono::milliseconds> waits;
    /// Run inside the wait; may throw or stop the run.
    std::function<void()> waitAction;
    std::vector<ChunkedSummariser::Progress> progress;

    /// Words "a001" to "a199" (tag a): 995 characters, so that "Ann: " and the text render in 1000.
    static std::string longText(char tag, int first = 1, int last = 199) {
        std::string text;
        for (int i = first; i <= last; ++i) {
            if (!text.empty()) text += ' ';
            char word[8];
            std::snprintf(word, sizeof word, "%c%03d", tag, i);
            text += word;
        }
        return text;
    }

    ChunkedSummariser summariser() {
        return ChunkedSummariser(
            generator,
            [this](std::stop_token) {
                ++gateCalls;
                if (gateAction) gateAction(gateCalls);
            },
            [this](std::chrono::milliseconds duration, std::stop_token) {
                waits.push_back(duration);
                if (waitAction) waitAction();
            },
            guidance);
    }

    ChunkedSummariser::Outcome summarise(const SummaryInput& input) {
        return summariser().summarise(
            input, SummaryPrompts::seed(input.fingerprint()),
            [this](const ChunkedSummariser::Progress& event) { progress.push_back(event); }, stop.get_token());
    }

    static RecordingSummary::Provenance provenance(const SummaryInput& input,
                                                   const std::optional<std::string>& guidance) {
        RecordingSummary::Provenance by;
        by.device = *platform::Uuid::parse("00000000-0000-4000-8000-000000000001");
        by.channel = "test";
        by.provider = "fake";
        by.model = "scripted";
        by.inputs = input.fingerprint();
        by.inputsVersion = SummaryInput::inputVersion;
        by.promptVersion = SummaryPrompts::promptVersion;
        by.prompt = promptHash(guidance);
        by.madeAt = 1700000000000;
        by.how = RecordingSummary::How::asked;
        return by;
    }

    /// The app's road: turns, input, run seed, run, record, stored bytes, and those bytes read back.
    struct Road {
        SummaryInput input;
        ChunkedSummariser::Outcome outcome;
        std::string stored;
        StoredSummary read;
    };

    Road drive(const std::vector<SummaryInput::Pair>& pairs, std::optional<std::string> language) {
        SummaryInput input = SummaryInput::fromPairs(pairs, std::move(language));
        ChunkedSummariser::Outcome outcome = summarise(input);
        std::string stored = RecordingSummary::from(outcome, provenance(input, guidance)).encoded();
        StoredSummary read = StoredSummary::read(stored);
        return Road{std::move(input), std::move(outcome), std::move(stored), std::move(read)};
    }
};

}  // namespace voxwell::core::testing
