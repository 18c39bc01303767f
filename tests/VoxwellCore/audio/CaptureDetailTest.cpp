/*
 * Pins the JSON form of CaptureDetail, its mapping to CaptureSources, and the way CaptureChannel
 * finds the hardware model. The tests compare the encoding of minimal() and full() with fixed
 * texts, decode hand-written texts, then send json() back through decode(). Unusable text gives an
 * empty result from decode(), while fromJSON() throws DecodingError. The channel test passes in
 * its own reader functions, then calls hardwareModel() from several threads at once.
 */
#include "VoxwellCore/audio/CaptureChannel.h"
#include "VoxwellCore/audio/CaptureDetail.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace voxwell::core {
namespace {

// Leaves the other fields at their defaults. The golden texts show the effect: unset optional
// fields are left out of the JSON, while routeChanged is written even when false.
CaptureDetail minimal(std::string model = "X") {
    CaptureDetail detail;
    detail.hardwareModel = std::move(model);
    return detail;
}

CaptureDetail full() {
    // Values go in by position: model, input, inputName, inputModelUID, routeChanged, sources,
    // outputRoute, sessionMode. Two swapped strings would still compile; the golden text is what
    // catches them.
    return CaptureDetail{"Mac15,3", "usbAudio", "Scarlett 2i2", "Focusrite/2i2", true, "both", "headphones", "measurement"};
}

TEST(CaptureDetailJSON, GoldenTexts) {
    EXPECT_EQ(minimal().json(), R"({"hardwareModel":"X","routeChanged":false})");
    // Keys come out in alphabetical order, not in the order full() lists its values, and a slash
    // is escaped.
    EXPECT_EQ(full().json(),
              R"({"hardwareModel":"Mac15,3","input":"usbAudio","inputModelUID":"Focusrite\/2i2",)"
              R"("inputName":"Scarlett 2i2","outputRoute":"headphones","routeChanged":true,)"
              R"("sessionMode":"measurement","sources":"both"})");
    EXPECT_EQ(minimal("A/B").json(), R"({"hardwareModel":"A\/B","routeChanged":false})");
    EXPECT_EQ(minimal("say \"hi\"\n").json(), R"({"hardwareModel":"say \"hi\"\n","routeChanged":false})");
}

TEST(CaptureDetailJSON, Decode) {
    struct Case {
        const char* name;
        std::optional<std::string_view> text;
        std::optional<CaptureDetail> expected;
    };
    CaptureDetail nullInput = minimal();
    const std::vector<Case> cases{
        {"no text", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"empty object", "{}", std::nullopt},
        {"malformed", R"({"hardwareModel":"X",)", std::nullopt},
        {"not an object", R"(["X"])", std::nullopt},
        {"no routeChanged", R"({"hardwareModel":"X"})", std::nullopt},
        {"no hardwareModel", R"({"routeChanged":true})", std::nullopt},
        {"routeChanged as a string", R"({"hardwareModel":"X","routeChanged":"false"})", std::nullopt},
        {"routeChanged as a number", R"({"hardwareModel":"X","routeChanged":0})", std::nullopt},
        {"hardwareModel null", R"({"hardwareModel":null,"routeChanged":false})", std::nullopt},
        {"input as a number", R"({"hardwareModel":"X","routeChanged":false,"input":3})", std::nullopt},
        {"an unknown key", R"({"hardwareModel":"X","routeChanged":false,"extra":[1]})", minimal()},
        {"input null", R"({"hardwareModel":"X","routeChanged":false,"input":null})", minimal()},
        {"escaped slash", R"({"hardwareModel":"A\/B","routeChanged":false})", minimal("A/B")},
        {"outside the vocabulary", R"({"hardwareModel":"X","routeChanged":false,"sources":"radio"})",
         [] {
             // Decoding does not check a value against the known ones, so an unfamiliar source
             // survives as text.
             CaptureDetail d = minimal();
             d.sources = "radio";
             return d;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureDetail::decode(c.text), c.expected);
    }
    // The last value adds a slash and a two-byte UTF-8 character, so both must survive the round
    // trip.
    for (const CaptureDetail& detail : {minimal(), full(), minimal("A/B \xC3\xA9")}) {
        EXPECT_EQ(CaptureDetail::decode(detail.json()), detail);
    }
    EXPECT_THROW(CaptureDetail::fromJSON(mcp::JSONValue::parse(R"({"hardwareModel":"X"})")), DecodingError);
}

TEST(CaptureDetailJSON, SourcesAndDifferences) {
    struct Case {
        std::optional<std::string> sources;
        CaptureSources expected;
    };
    for (const Case& c : {Case{"system", CaptureSources::macAudio}, Case{"both", CaptureSources::both},
                          Case{"mic", CaptureSources::microphone}, Case{"", CaptureSources::microphone},
                          Case{std::nullopt, CaptureSources::microphone}}) {
        CaptureDetail detail = minimal();
        detail.sources = c.sources;
        EXPECT_EQ(detail.captureSources(), c.expected);
    }
    CaptureDetail named = minimal();
    named.inputName = "Mic";
    EXPECT_NE(named, minimal());
    // The trailing underscore is needed because virtual and default are C++ keywords; the text
    // itself has none.
    EXPECT_EQ(CaptureDetail::Input::virtual_, "virtual");
    EXPECT_EQ(CaptureDetail::SessionMode::default_, "default");
    EXPECT_EQ(detailValue(CaptureSources::macAudio), CaptureDetail::Sources::system);
    EXPECT_EQ(detailInput(CaptureSources::both), CaptureDetail::Input::micAndSystem);
}

TEST(CaptureChannel, HardwareModelOnceAndUnknownWhenUnreadable) {
    EXPECT_EQ(CaptureChannel::readHardwareModel([](std::string_view) { return std::nullopt; }), "unknown");
    EXPECT_EQ(CaptureChannel::readHardwareModel([](std::string_view) { return std::string(); }), "unknown");
    EXPECT_EQ(CaptureChannel::readHardwareModel([](std::string_view name) {
                  // Answers to one name only, so a lookup under another name would end in
                  // "unknown" and fail.
                  return name == "hw.model" ? std::optional<std::string>("Mac15,3") : std::nullopt;
              }),
              "Mac15,3");
    // Sized before the threads start: each writes its own slot, so no lock is needed.
    std::vector<const std::string*> seen(8);
    {
        // The jthread destructors join at the end of this scope, so the slots are filled before
        // they are read.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &CaptureChannel::hardwareModel(); });
    }
    // Compares addresses, not text: the threads must all get the same string object, not equal
    // copies.
    for (const std::string* model : seen) EXPECT_EQ(model, seen[0]);
    EXPECT_FALSE(seen[0]->empty());
    EXPECT_EQ(CaptureChannel::current(), "mac");
    EXPECT_EQ(CaptureChannel::channel("iPhone15,2"), CaptureChannel::mac);
}

}  // namespace
}  // namespace voxwell::core
