/*
 * Drives client-wide switches through a live client built over a server world: video effects, the
 * exit question, input on and off, quick save, tool tips and screenshots. Calls enter by the app
 * itself, by the m_cClient facade or by the server's service hooks, and the results are read from
 * the app, the GUI manager, the static GLRender state and the frames caught by the net layer. The
 * fixture builds a new world for each test, but GLRender, the settings file and the screenshot
 * folder lie outside it, so tests seed or tidy what they use there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCMessage.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVRules.h"
#include "CQVSAreaUpdateServices.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "ClientFrameWorld.h"
#include "GLRender.h"
#include "OzmGlobals.h"
#include "OzmImage.h"
#include "OzmSwitches.h"
#include "PVXPaths.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"

// The client's settings-file access (CClientQelAppServices.cpp).
int WriteClientSetting(const char* section, const char* key, const char* value);
int ReadClientSetting(const char* section, const char* key, int* value);

namespace {

using clientframetest::ClientFrameWorld;

// Every frame the client hands the net layer.
class RecordingNetLayer : public CNetLayer {
public:
    // Copies length bytes into a string, so zero bytes inside a frame are kept and the record does
    // not depend on the sender's buffer afterwards. Nothing is passed on; 1 is returned for every
    // frame.
    int SendMessageToPlayer(uint32_t, uint8_t* data, uint32_t length, uint32_t) override {
        sent.emplace_back(reinterpret_cast<char*>(data), length);
        return 1;
    }
    // The frames sent as 'p' major minor.
    int Count(uint8_t major, uint8_t minor) const {
        // The size test comes first so that a frame under three bytes is never indexed past its
        // end. The casts to uint8_t matter where char is signed: a byte of 128 or more would
        // otherwise compare as negative. Each match adds 1, so the bytes 'p', 6, 33 count for
        // Count(6, 33).
        int count = 0;
        for (const std::string& frame : sent)
            count += frame.size() >= 3 && frame[0] == 'p' && uint8_t(frame[1]) == major && uint8_t(frame[2]) == minor;
        return count;
    }
    std::vector<std::string> sent;
};

// The client as started over a server world whose rules hold a
// "VideoEffects" table, with a GUI and a recording net layer.
class ClientSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server world is made before the client and released after it in TearDown, so the
        // client lives wholly within the server's lifetime.
        m_server = std::make_unique<qeltest::ServerWorld>("SWITTEST", qeltest::SurfaceMaterialRows{});
        m_world = std::make_unique<ClientFrameWorld>();
        m_world->EnsureGui();
        App()->m_pQVCMessage->SetNetLayer(&m_net);
    }
    void TearDown() override {
        // The effect state is static in GLRender and would carry over into the next test. Turning
        // it off needs the app, so it has to come before m_world is reset.
        App()->DisableVideoEffect();
        m_world.reset();
        m_server.reset();
    }
    CClientQelAppInternal* App() { return m_world->App(); }

    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
    // Declared last, this member would be destroyed before m_world if the destructors were left to
    // do the work. The explicit reset in TearDown ends the client while the net layer it was given
    // still exists.
    RecordingNetLayer m_net;
};

TEST_F(ClientSwitchTest, VideoEffectsFollowTheirRowsAndANegativeRowOnlyTurnsThemOff) {
    qeltest::TwoDATable rows;
    rows.columns = {"EnableScanNoise", "EnableSaturation", "ModulationRed_PC", "Saturation_PC",
                    "EnableClairvoyance", "EnableFury"};
    rows.rowLabels = {"0", "1", "2"};
    rows.cells = {{"0", "1", "****", "****", "0", "0"},   // saturation without its values
                  {"1", "1", "0.5", "0.25", "1", "2"},    // several at once
                  {"0", "0", "0.5", "0.5", "0", "0"}};    // nothing
    const std::string text = qeltest::WriteTwoDAText(rows);
    C2DA* table = new C2DA();
    ASSERT_TRUE(table->Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    // After the swap the rules use the test's rows and table holds the original, which the second
    // swap at the end puts back before the test's own table is deleted.
    std::swap(arrays->m_pVideoEffectsTable, table);

    // Seeds values no row contains, so the zeros expected below must have been written by row 0,
    // whose saturation cells are empty ("****"), and cannot be left-over defaults.
    OzmSetSaturationParams(Vector(9.0f, 9.0f, 9.0f), 9.0f);
    App()->EnableVideoEffect(0);
    EXPECT_EQ(App()->m_nVideoEffect, 0);
    EXPECT_TRUE(GLRender::m_bSaturationEnabled);
    EXPECT_EQ(GLRender::m_vSaturationMultiplier.x, 0.0f);
    EXPECT_EQ(GLRender::m_vSaturationMultiplier.z, 0.0f);
    EXPECT_EQ(GLRender::m_fSaturation, 0.0f);
    EXPECT_FALSE(GLRender::m_bScanNoiseEnabled);

    // The server's hook is the client's: scripts and the party reach it.
    ASSERT_NE(g_cServerQelAppServices.EnableVideoEffect, nullptr);
    g_cServerQelAppServices.EnableVideoEffect(1);
    EXPECT_EQ(m_world->m_cClient.GetVideoEffectType(), 1);
    EXPECT_TRUE(GLRender::m_bScanNoiseEnabled);
    EXPECT_TRUE(GLRender::m_bDreamDistortEnabled);
    // The fury cell acts as a level, not a flag: row 1 holds "2" and 2 arrives here.
    EXPECT_EQ(GLRender::m_FuryLevel, 2);
    EXPECT_FLOAT_EQ(GLRender::m_vSaturationMultiplier.x, 0.5f);
    EXPECT_FLOAT_EQ(GLRender::m_fSaturation, 0.25f);

    App()->EnableVideoEffect(-1);
    // The idle value is -2, not the -1 passed in. Rows 2 and 7 below must leave it at -2 as well.
    EXPECT_EQ(App()->m_nVideoEffect, -2);
    EXPECT_FALSE(GLRender::m_bSaturationEnabled);
    EXPECT_FALSE(GLRender::m_bScanNoiseEnabled);
    EXPECT_FALSE(GLRender::m_bDreamDistortEnabled);
    EXPECT_EQ(GLRender::m_FuryLevel, 0);
    App()->EnableVideoEffect(2);
    EXPECT_EQ(App()->m_nVideoEffect, -2) << "a row that enables nothing";
    App()->EnableVideoEffect(7);
    EXPECT_EQ(App()->m_nVideoEffect, -2) << "no such row";

    std::swap(arrays->m_pVideoEffectsTable, table);
    delete table;
}

TEST_F(ClientSwitchTest, TheExitQuestionPausesAndOnlyOkEndsTheProgram) {
    CGuiInGame* gui = App()->m_pInGameGui;
    gui->SetGlobalDialogState(1);
    gui->m_bAnimatedCutscene = 1;
    App()->QueryExitProgram();
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), nullptr) << "not during an animated cut scene";
    // Both the dialog state and the cut scene flag are set here. Only the dialog state is cleared
    // next, so the flag alone does not hold the question back.
    EXPECT_EQ(App()->GetPausedByCombat(), 0);
    // The conversation ends (the GUI has no panel set to close here).
    gui->SetGlobalDialogState(0);

    // The window's close request asks.
    m_world->m_cClient.QueryExitProgram();
    // The cast gives null both for no modal panel and for a panel of another type, so the one
    // assertion covers both.
    auto* box = dynamic_cast<CQVGuiMessageBox*>(App()->m_pGuiManager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetAllowCancel(), 1);
    EXPECT_EQ(App()->GetInputClass(), 2);
    // The pause is checked after a frame has run, not straight after the question opens.
    m_world->Frame(0.02);
    EXPECT_EQ(App()->GetPausedByCombat(), 1);
    EXPECT_EQ(App()->GetAutoPaused(), 1);
    box->m_cCancelButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    m_world->Frame(0.02);
    EXPECT_EQ(App()->m_bExitRequested, 0);
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), nullptr) << "the box closed";
    EXPECT_EQ(App()->GetPausedByCombat(), 1) << "the player resumes";

    App()->QueryExitProgram();
    // The box has to be fetched again, since the earlier pointer refers to the one that closed.
    // This time the question is asked while the game is still paused, and OK sets both exit flags
    // without another frame.
    box = dynamic_cast<CQVGuiMessageBox*>(App()->m_pGuiManager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    box->m_cOkButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(App()->m_bExitRequested, 1);
    EXPECT_EQ(App()->m_bExitConfirmed, 1);
}

TEST_F(ClientSwitchTest, InputOffWithAMovementKeyHeldAbortsTheDriveOnce) {
    // The held key and drive value are set directly instead of by key events, so the abort must be
    // the only frame sent.
    App()->m_aHeldMovement[3] = 1;
    App()->m_nDriveValue = 12;
    // Area transitions switch input through the server's hook.
    ASSERT_NE(g_cQVSAreaUpdateServices.SetInputActive, nullptr);
    g_cQVSAreaUpdateServices.SetInputActive(0, 0);
    EXPECT_EQ(m_net.Count(6, 33), 1);
    EXPECT_EQ(m_net.sent.size(), 1u);
    EXPECT_EQ(App()->m_aHeldMovement[3], 0);
    EXPECT_EQ(App()->m_nDriveValue, 0);
    EXPECT_EQ(App()->m_bDriveReset, 1);
    EXPECT_EQ(App()->m_bInputActive, 0);
    m_world->m_cClient.SetInputActive(0, 1);
    m_world->m_cClient.SetInputActive(1, 0);
    EXPECT_EQ(m_net.Count(6, 33), 1) << "nothing held any more";
    EXPECT_EQ(App()->m_bInputActive, 1);
}

TEST_F(ClientSwitchTest, QuickSaveAsksForSlotZeroNamedQuickSave) {
    App()->HandleInputEvent(218, 1);
    ASSERT_EQ(m_net.Count(3, 4), 1);
    // This refers into the recorded vector, so it holds only until another frame is sent.
    const std::string& frame = m_net.sent.back();
    size_t first = frame.find("QUICKSAVE");
    ASSERT_NE(first, std::string::npos);
    // "QUICKSAVE" is 9 characters long, so the search resumes just past the first hit and cannot
    // find it again.
    EXPECT_NE(frame.find("QUICKSAVE", first + 9), std::string::npos) << "the folder token and the name";
}

TEST_F(ClientSwitchTest, ToolTipsShowAtOnceWhileHeldAndThenWaitTheOptionsDelay) {
    App()->m_cOptions.m_fToolTipDelay = 0.75f;
    App()->HandleInputEvent(225, 1);
    EXPECT_EQ(App()->m_pGuiManager->m_fToolTipDelay, 0.0f);
    EXPECT_EQ(App()->m_pInGameGui->m_bToolTipMessageShown, 1);
    App()->HandleInputEvent(225, 0);
    EXPECT_FLOAT_EQ(App()->m_pGuiManager->m_fToolTipDelay, 0.75f);
    EXPECT_EQ(App()->m_pInGameGui->m_bToolTipMessageShown, 0);
    m_world->m_cClient.SetMouseMode(1);
    EXPECT_NE(App()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
    // The hardware cursor: mode 0, and showing the mouse leaves the
    // software one off.
    App()->m_cOptions.SetGeneralFlag(CClientOptions::GENERAL_HARDWARE_MOUSE, 1);
    m_world->m_cClient.SetMouseMode(0);
    EXPECT_EQ(App()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
    App()->m_cOptions.SetGeneralFlag(CClientOptions::GENERAL_HARDWARE_MOUSE, 0);
}

// The settings file's tool-tip delay in whole seconds; missing, empty or not
// positive it is 1 s, and the file is given 1.

TEST_F(ClientSwitchTest, ToolTipDelayFromTheSettings) {
    struct Case {
        const char* text;
        float delay;
    };
    for (const Case& c : {Case{"", 1.0f}, Case{"0", 1.0f}, Case{"-2", 1.0f}, Case{"3", 3.0f}}) {
        ASSERT_EQ(WriteClientSetting("Game Options", "TooltipDelay Sec", c.text), 1);
        // 7 is in none of the cases, so the delay checked must come from InitializeClientOptions.
        // For "-2" the option becomes 1 and the file then reads 1; for "3" both are 3.
        App()->m_cOptions.m_fToolTipDelay = 7.0f;
        App()->InitializeClientOptions();
        EXPECT_FLOAT_EQ(App()->m_cOptions.m_fToolTipDelay, c.delay) << c.text;
        int written = 0;
        EXPECT_EQ(ReadClientSetting("Game Options", "TooltipDelay Sec", &written), 1);
        EXPECT_EQ(written, static_cast<int>(c.delay));
    }
}

// The folder the screenshots go to (a translation of a name that does not
// exist searches the folder, so it is found once).
std::string ShotFolder() {
    std::string real;
    // An EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(PVX::TranslatePath(ImageTGAPath("M2_00000.tga").c_str(), real));
    return std::filesystem::path(real).parent_path().string();
}

std::string ShotPath(const std::string& folder, int number) {
    char name[32];
    // Pads the number to five digits, so 3 gives "M2_00003.tga"; the tests compare against this
    // exact form.
    std::snprintf(name, sizeof(name), "M2_%05i.tga", number);
    return folder + "/" + name;
}

TEST_F(ClientSwitchTest, ScreenshotsTakeTheNextFreeNameAndNeverOverwrite) {
    const std::string folder = ShotFolder();
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 3; ++i)
        std::ofstream(ShotPath(folder, i)) << "shot";
    App()->HandleInputEvent(80, 1);
    EXPECT_EQ(App()->m_bScreenshotPending, 1);
    EXPECT_STREQ(App()->m_sScreenshotName.CStr(), "M2_00003.tga");
    // The frame writes it (nothing to read without a renderer) and clears
    // the request.
    m_world->Frame(0.02);
    EXPECT_EQ(App()->m_bScreenshotPending, 0);
    // The next search starts at the last name; the names below it that
    // became free are found after the wrap.
    std::ofstream(ShotPath(folder, 3)) << "shot";
    std::filesystem::remove(ShotPath(folder, 1));
    // Names 0, 2 and 3 are taken and 1 is free, yet 4 is chosen: the search moves up from 3 and
    // does not reach 1 before wrapping.
    EXPECT_EQ(App()->DoScreenShot(), 1);
    EXPECT_STREQ(App()->m_sScreenshotName.CStr(), "M2_00004.tga");
    App()->m_bScreenshotPending = 0;
    // With every name taken nothing is asked for.
    for (int i = 4; i < CClientQelAppInternal::kScreenshotNames; ++i)
        std::ofstream(ShotPath(folder, i));
    // Only 1 is free now, so the search runs from 4 to the last name, wraps to 0 and stops at 1.
    // The files made by the loop are empty, which shows that existing is enough to make a name
    // taken.
    EXPECT_EQ(App()->DoScreenShot(), 1);
    EXPECT_STREQ(App()->m_sScreenshotName.CStr(), "M2_00001.tga");
    std::ofstream(ShotPath(folder, 1));
    App()->m_bScreenshotPending = 0;
    EXPECT_EQ(App()->DoScreenShot(), 0);
    EXPECT_EQ(App()->m_bScreenshotPending, 0);
    // Clears every name the test filled, so that a later run finds free ones. Removing a file that
    // does not exist is not an error here.
    for (int i = 0; i < CClientQelAppInternal::kScreenshotNames; ++i)
        std::filesystem::remove(ShotPath(folder, i));
}

}  // namespace
