// Any bytes given to the model-row readers and the key parsers: a report or shared choices that
// read and write again read back equal; trimmed choices fit and differ from the input only by the
// shortest prefix of the drop order; parsed key texts give their text back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "VoxwellCore/contracts/ModelRowCodec.h"
#include "VoxwellCore/contracts/RowRef.h"

namespace {

using namespace voxwell::core;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkReport(voxwell::platform::ByteView bytes) {
    const auto report = ModelRowCodec::decodeReport(bytes);
    if (!report) return;
    const auto encoded = ModelRowCodec::encodeReport(*report);
    if (!encoded) return;
    check(encoded->size() <= ModelRowCodec::maxReportBytes);
    check(ModelRowCodec::decodeReport(*encoded) == report);
}

// Some marks may go, some may not, decided by the key alone.
bool droppable(std::string_view key) { return key.size() % 3 != 1; }

void checkChoices(voxwell::platform::ByteView bytes) {
    const auto choices = ModelRowCodec::decodeChoices(bytes);
    if (!choices) return;
    if (const auto encoded = ModelRowCodec::encodeChoices(*choices)) {
        check(encoded->size() <= ModelRowCodec::maxChoicesBytes);
        check(ModelRowCodec::decodeChoices(*encoded) == choices);
    }

    const auto fitted = ModelRowCodec::fitChoices(*choices, droppable);
    // The shortest prefix of the drop order, found the slow way: one encoding per drop.
    std::optional<SharedChoices> expected;
    if (ModelRowCodec::choicesFit(*choices)) {
        expected = choices;
    } else {
        std::vector<std::string> order;
        for (const auto& [key, mark] : choices->marks) {
            if (droppable(key)) order.push_back(key);
        }
        std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
            return choices->marks.at(a).stamp().precedes(choices->marks.at(b).stamp());
        });
        SharedChoices copy = *choices;
        for (const std::string& key : order) {
            copy.marks.erase(key);
            if (ModelRowCodec::choicesFit(copy)) {
                expected = copy;
                break;
            }
        }
    }
    check(fitted == expected);
    if (fitted) check(ModelRowCodec::choicesFit(*fitted));
}

void checkTexts(std::string_view text) {
    const ModelKey key = ModelKey::parse(text);
    const std::string id = key.id();
    const auto* local = std::get_if<ModelKey::Local>(&key.value());
    const bool tagged = local && local->server == ServerKind::ollama && id == std::string(text) + ":latest";
    check(id == text || tagged);
    check(ModelKey::parse(id) == key);
    if (const auto ref = RowRef::parse(text)) check(RowRef::parse(ref->text()) == ref);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const voxwell::platform::ByteView bytes(data, size);
    checkReport(bytes);
    checkChoices(bytes);
    checkTexts(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
