/*
 * Checks the reading of property lists into a map of their top-level string entries, from the XML
 * form and the binary one. Each test writes its input into a temporary folder and passes the path
 * on. What cannot be read as a dictionary gives nullopt, which differs from an empty map.
 */
#include "platform/Plist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace voxwell::platform {
namespace {

class PlistTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    // The folder is made here and not in a constructor because a fatal ASSERT needs a function
    // returning void. A failure here also keeps the test body from running.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "plist-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Binary mode keeps the bytes as given, which the binary list needs since its offsets count
    // bytes. The path is returned so that a call can be nested in readPlistStrings.
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(PlistTest, ReadsTheTopLevelStringsOfXMLAndBinaryLists) {
    const auto xml = write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>app.voxwell.Test</string>
  <key>CFBundleExecutable</key><string>Voxwell</string>
  <key>LSUIElement</key><true/>
  <key>Nested</key><dict><key>Inner</key><string>x</string></dict>
</dict></plist>)");
    using Strings = std::map<std::string, std::string, std::less<>>;
    // The boolean and the nested dictionary are left out without making the whole read fail, and
    // Inner is not lifted to the top level.
    EXPECT_EQ(readPlistStrings(xml),
              (Strings{{"CFBundleExecutable", "Voxwell"}, {"CFBundleIdentifier", "app.voxwell.Test"}}));

    // python3: plistlib.dumps({'CFBundleIdentifier': 'app.voxwell.Test', 'CFBundleExecutable':
    // 'Voxwell', 'CFBundleShortVersionString': '1.2', 'LSUIElement': True}, fmt=plistlib.FMT_BINARY)
    const std::string hex =
        "62706c6973743030d401020304050607085f1012434642756e646c6545786563757461626c655f1012434642756e"
        "646c654964656e7469666965725f101a434642756e646c6553686f727456657273696f6e537472696e675b4c5355"
        "49456c656d656e7457566f7877656c6c5f10106170702e766f7877656c6c2e5465737453312e3209081126"
        "3b58646c7f8300000000000001010000000000000009000000000000000000000000000000"
        "84";
    std::string binary;
    // Two hex digits make one byte, so "4a" would give 0x4A. The bound i + 1 keeps substr from
    // starting on a lone last digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        binary += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(readPlistStrings(write("binary.plist", binary)),
              (Strings{{"CFBundleExecutable", "Voxwell"},
                       {"CFBundleIdentifier", "app.voxwell.Test"},
                       {"CFBundleShortVersionString", "1.2"}}));
}

TEST_F(PlistTest, RefusesWhatIsNoDictionaryList) {
    EXPECT_EQ(readPlistStrings(folder / "missing.plist"), std::nullopt);
    EXPECT_EQ(readPlistStrings(write("empty.plist", "")), std::nullopt);
    EXPECT_EQ(readPlistStrings(write("text.plist", "not a property list")), std::nullopt);
    // Well-formed XML, and still refused, because the top-level value is an array and has no keys.
    EXPECT_EQ(readPlistStrings(
                  write("array.plist", R"(<plist version="1.0"><array><string>a</string></array></plist>)")),
              std::nullopt);
    // The path of a directory is refused like an unreadable file, without an exception.
    EXPECT_EQ(readPlistStrings(folder), std::nullopt);
}

}  // namespace
}  // namespace voxwell::platform
