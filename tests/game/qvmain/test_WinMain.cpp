/*
 * Runs WinMain on the game thread against a fake client that notes its calls, then checks the
 * start-up order, the exit and the result. The fixture hangs RecordStep on the start-up hook, so
 * while WinMain runs each step it reports is stored with the number of client calls made by then.
 * The tests read those lists and gClient once WinMain has returned. The sound setting test skips
 * WinMain and calls its settings reader directly on a series of small ini files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "KeyFileWriter.h"
#include "OzmGlobals.h"
#include "PVXPaths.h"
#include "TempDir.h"
#include "WinMain.h"
#include "WorkingFolder.h"
#include "test_WinMainFakes.h"

using namespace shelltest;

namespace {

std::vector<int> gSteps;
// What the client has been asked for when each step starts.
std::vector<size_t> gClientCallsAtStep;

// Both lists grow together, so index i in each belongs to the same step: step 14 is at index 13.
void RecordStep(int step) {
    gSteps.push_back(step);
    gClientCallsAtStep.push_back(gClient.calls.size());
}

class WinMainTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The game-data folder: just the key file the start checks for.
        ASSERT_TRUE(m_data.WriteFile("mainkey.key", qeltest::WriteKeyFile({})));
        ASSERT_TRUE(m_folder.Enter(m_data.Path()));
        gSteps.clear();
        gClientCallsAtStep.clear();
        g_pfnWinMainStartupStep = RecordStep;
    }
    void TearDown() override {
        g_pfnWinMainStartupStep = nullptr;
        m_folder.Leave();
        ShellTest::TearDown();
    }
    int RunWinMain() {
        // Stays -1 if WinMain never gives a result. The lambda writes it by reference, so
        // RunOnGameThread must not return before the lambda has run.
        int result = -1;
        RunOnGameThread([&result] { result = WinMain(nullptr, nullptr, const_cast<char*>(""), 5); });
        return result;
    }
    // Declared before m_folder, so it is destroyed after it.
    qeltest::TempDir m_data;
    qeltest::WorkingFolder m_folder;
};

TEST_F(WinMainTest, StartsInTwentyStepsRunsHundredFramesAndExitsThroughClose) {
    setenv("PVX_TEST_FRAMES", "100", 1);
    ASSERT_EQ(RunWinMain(), 0);

    std::vector<int> expected;
    for (int step = 1; step <= 20; ++step)
        expected.push_back(step);
    EXPECT_EQ(gSteps, expected);
    EXPECT_EQ(gClient.mainLoops, 100);
    EXPECT_EQ(gClient.queryExits, 1);
    EXPECT_EQ(gClient.calls, (std::vector<std::string>{
                                 "StartServices 0 '' 0", "Initialize", "SetLoadStep 0 10", "SetLoadStep 1 20",
                                 "SetLoadStep 2 23", "SetLoadStep 3 23", "SetLoadStep 4 23", "BeginIntro",
                                 "DisplayMainMenu 1", "Uninitialize", "StopServices"}));
    // The services start in step 14, the load shares come in step 18.
    EXPECT_EQ(gClientCallsAtStep[13], 0u);
    EXPECT_EQ(gClientCallsAtStep[14], 1u);
    // The seven are StartServices, Initialize and the five SetLoadStep calls; BeginIntro comes
    // later.
    EXPECT_EQ(gClientCallsAtStep[18], 7u);
    EXPECT_EQ(gClient.inputActive, 1);
    EXPECT_EQ(g_pAppManager, nullptr);
    EXPECT_EQ(g_pQelBase, nullptr);
}

TEST_F(WinMainTest, FailedClientStartReturnsFailureBeforeTheLoop) {
    gClient.startResult = 3;
    EXPECT_NE(RunWinMain(), 0);
    ASSERT_FALSE(gSteps.empty());
    // A step is recorded as it starts, so the one that fails is still the last in the list.
    EXPECT_EQ(gSteps.back(), 14);
    EXPECT_EQ(gClient.mainLoops, 0);
    EXPECT_EQ(gClient.calls, (std::vector<std::string>{"StartServices 0 '' 0"}));
    // Nothing is torn down on this path; the process ends right after.
    delete g_pQelBase;
    g_pQelBase = nullptr;
}

struct DisableSoundCase {
    const char* fileText;  // null: no settings file
    int expected;
    const char* expectedValue;  // what the file holds afterwards
};

// A missing entry gives 0 and then reads back as "0", an empty one gives 0 but stays empty, and 2
// gives 1 while the entry keeps its "2".
TEST_F(WinMainTest, DisableSoundSettingAbsentEmptyOrSet) {
    const DisableSoundCase cases[] = {
        {nullptr, 0, "0"},
        {"[Graphics Options]\nWidth=800\n", 0, "0"},
        {"[Sound Options]\nDisable Sound=\n", 0, ""},
        {"[Sound Options]\nDisable Sound=2\n", 1, "2"},
        {"[Sound Options]\nDisable Sound=0\n", 0, "0"},
    };
    std::string path;
    ASSERT_TRUE(PVX::TranslatePathText(kSettingsIniName, path));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (const DisableSoundCase& c : cases) {
        SCOPED_TRACE(c.fileText ? c.fileText : "(no file)");
        std::filesystem::remove(path);
        if (c.fileText != nullptr)
            std::ofstream(path) << c.fileText;
        g_pQelBase = new CQelBase();
        // The "2" case leaves 1 here, which would otherwise carry over into the last case.
        g_bDisableSound = 0;
        ReadDisableSoundSetting();
        EXPECT_EQ(g_bDisableSound, c.expected);
        CQelString value;
        EXPECT_EQ(
            g_pQelBase->m_pcIni->ReadIniEntry(value, kSettingsIniName, "Sound Options", "Disable Sound"), 1);
        EXPECT_STREQ(value.CStr(), c.expectedValue);
        delete g_pQelBase;
        g_pQelBase = nullptr;
    }
}

}  // namespace
