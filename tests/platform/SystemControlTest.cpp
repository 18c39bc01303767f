/*
 * Checks lookups of system values by dotted name, read from files under a root that the caller can
 * choose. Each test builds a small imitation of /sys and /proc in a temporary folder, so the
 * results do not depend on the machine.
 */
#include "platform/SystemControl.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

namespace voxwell::platform {
namespace {

namespace fs = std::filesystem;

struct FakeRoot {
    fs::path root;
    FakeRoot() {
        std::string pattern = (fs::temp_directory_path() / "voxwell-sysctl-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root = pattern;
    }
    ~FakeRoot() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void write(const std::string& relative, const std::string& content) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << content;
    }
};

TEST(SystemControl, HardwareModelFromDMIElseTheDeviceTree) {
    FakeRoot fake;
    EXPECT_FALSE(sysctlString("hw.model", fake.root));
    // The explicit length of 27 carries the NUL and the four letters behind it into the file: 22
    // characters, the NUL and "junk". The value must end at the NUL.
    fake.write("proc/device-tree/model", std::string("Raspberry Pi 4 Model B\0junk", 27));
    EXPECT_EQ(sysctlString("hw.model", fake.root), "Raspberry Pi 4 Model B");
    fake.write("sys/devices/virtual/dmi/id/product_name", "\n");
    EXPECT_EQ(sysctlString("hw.model", fake.root), "Raspberry Pi 4 Model B");  // empty: the next source
    // The product name now wins over the device tree. Its invalid byte comes back as U+FFFD, which
    // is EF BF BD in UTF-8, and the newline is dropped.
    fake.write("sys/devices/virtual/dmi/id/product_name", "ThinkPad X1 \xff\n");
    EXPECT_EQ(sysctlString("hw.model", fake.root), "ThinkPad X1 \xEF\xBF\xBD");
}

TEST(SystemControl, OtherNamesFromProcSys) {
    FakeRoot fake;
    fake.write("proc/sys/kernel/ostype", "Linux\n");
    fake.write("secret", "x\n");
    EXPECT_EQ(sysctlString("kernel.ostype", fake.root), "Linux");
    // The last name would lead from proc/sys/kernel up to the file "secret" in the root. That file
    // exists, so the refusal cannot be down to a missing file. "kernel" alone names a directory.
    for (const char* name : {"", "kernel", ".kernel.ostype", "kernel.ostype.", "..secret", "kernel/../../../secret"}) {
        EXPECT_FALSE(sysctlString(name, fake.root)) << name;
    }
}

}  // namespace
}  // namespace voxwell::platform
