/*
 * Checks how a graphics quality level is picked from a text table split into vendor sections,
 * first by handing text straight to FindQualityLevel, then through Initialize with ids read from a
 * fake sysfs tree. The sysfs tests run inside a temporary data folder, so each one decides whether
 * devicedefaults.ini is there. SetUp has to redirect the sysfs root and the working directory
 * before Initialize runs, and TearDown returns to the old directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "GraphicsSettings.h"
#include "MacPortUtils.h"
#include "TempDir.h"

namespace {

TEST(GraphicsSettings, TableLookup) {
    // One text serves many cases. 0A29 and 0a29 are the same hex id, so the first line's 2 beats
    // the later 3, while the comment and the bare 0B00 are passed over until 0x0b00 gives 4.
    const std::string nvidia =
        "; defaults\n"
        "A29=7\n"  // vendor 0
        "[vendor=10DE]\n"
        "0A29=2\n"
        "0a29=3\n"
        ";0B00=1\n"
        "0B00\n"
        "0x0b00 = 4\r\n"
        "00C01=5\n"
        "[vendor=0x1002]\n"
        "0D00=6\n";
    struct Case {
        const char* name;
        std::string table;
        DWORD vendor;
        DWORD device;
        int level;
    } cases[] = {
        {"first entry wins", nvidia, 0x10DE, 0xA29, 2},
        {"other vendor's section", nvidia, 0x1002, 0xA29, -1},
        {"device of the later vendor", nvidia, 0x1002, 0xD00, 6},
        {"same device under another vendor", nvidia, 0x10DE, 0xD00, -1},
        {"comment skipped, line without '=' skipped, 0x spelling", nvidia, 0x10DE, 0xB00, 4},
        {"leading zeros", nvidia, 0x10DE, 0xC01, 5},
        {"lines before any section are vendor 0", nvidia, 0, 0xA29, 7},
        {"unlisted device", nvidia, 0x10DE, 0x1234, -1},
        {"upper-case vendor, no newline at the end", "[vendor=10de]\nABC=9", 0x10DE, 0xABC, 9},
        {"section text after the id", "x [vendor=8086] intel\n3E92 = 0 ; low end\n", 0x8086, 0x3E92, 0},
        {"empty table", "", 0x10DE, 0xA29, -1},
        {"oversized ids match nothing", "[vendor=10DE]\nFFFFFFFFFA29=1\n", 0x10DE, 0xA29, -1},
        {"level clamps", "[vendor=1]\n2=99999999999\n", 1, 2, 0x7FFFFFFF},
        {"negative level", "[vendor=1]\n2=-3\n", 1, 2, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsSettings::FindQualityLevel(c.table.data(), c.table.size(), c.vendor, c.device),
                  c.level)
            << c.name;
    // A null table gives -1 even with a nonzero length, the same answer as an unlisted device.
    EXPECT_EQ(GraphicsSettings::FindQualityLevel(nullptr, 5, 0, 0), -1);
}

// A fake sysfs GPU and a game-data folder holding the table, without a display.
class GraphicsSettingsSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        mSys.WriteFile("class/drm/card0/device/class", "0x030000\n");
        mSys.WriteFile("class/drm/card0/device/boot_vga", "1\n");
        mSys.WriteFile("class/drm/card0/device/vendor", "0x10de\n");
        mSys.WriteFile("class/drm/card0/device/device", "0x0a29\n");
        PVX::SetSysfsRoot(mSys.Path());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        mOldCwd = cwd;
        ASSERT_EQ(chdir(mData.Path().c_str()), 0);
    }
    void TearDown() override {
        PVX::SetSysfsRoot("");
        ASSERT_EQ(chdir(mOldCwd.c_str()), 0);
    }
    qeltest::IsolatedEnvironment mEnv;
    qeltest::TempDir mSys;
    qeltest::TempDir mData;
    // The working directory belongs to the whole process, so TearDown must leave mData's folder
    // before the members are destroyed.
    std::string mOldCwd;
};

TEST_F(GraphicsSettingsSysfs, CardGetsItsLevelFromTheTable) {
    mData.WriteFile("devicedefaults.ini", "[vendor=1002]\nA29=1\n[vendor=10DE]\nA29=3\n");
    GraphicsSettings::Initialize();
    EXPECT_EQ(GraphicsSettings::GetVendorId(), 0x10DEu);
    EXPECT_EQ(GraphicsSettings::GetDeviceId(), 0xA29u);
    EXPECT_EQ(GraphicsSettings::GetQualityLevel(), 3);
}

TEST_F(GraphicsSettingsSysfs, MissingTableOrEntryGivesMinusOne) {
    GraphicsSettings::Initialize();
    EXPECT_EQ(GraphicsSettings::GetQualityLevel(), -1);
    mData.WriteFile("devicedefaults.ini", "[vendor=10DE]\nA2A=0\n");
    // A second Initialize in the same process has to pick up the file just written. The card is
    // A29 and the only entry is A2A, so the level stays -1.
    GraphicsSettings::Initialize();
    EXPECT_EQ(GraphicsSettings::GetQualityLevel(), -1);
}

}  // namespace
