// The options in the running client on the demo data: the title menu's
// Options button opens the options menu; a difficulty, a mouse sensitivity
// and a key binding changed on its screens are in the settings file once
// the menu closes, and in effect (the rules' difficulty, the camera's
// sensitivity, the live input event).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiInGameAutoPause.h"
#include "CQVGuiInGameGameplay.h"
#include "CQVGuiInGameOptions.h"
#include "CQVGuiInGameOptKeyMappings.h"
#include "CQVGuiKeyMapButton.h"
#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiOptionsMain.h"
#include "CQVGuiOptionsFeedback.h"
#include "CQVGuiOptionsGraphics.h"
#include "CQVGuiOptionsMouse.h"
#include "CQVGuiOptionsSound.h"
#include "COzmInternal.h"
#include "CQelInput.h"
#include "CServerQelAppServices.h"
#include "NewGameFixture.h"
#include "OzmSwitches.h"
#include "PVXPaths.h"

namespace newgame {
namespace {

std::string SettingsText() {
    std::string path;
    EXPECT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class OptionsInPlay : public NewGame {
protected:
    // The render window's making gives the client its input system and
    // the key-mapped events, as the shell does it (the client deletes it).
    void SetUp() override {
        NewGame::SetUp();
        g_pQelInput = new CQelInput();
        m_client->SetEventDescriptions();
    }
    CQVGuiManager* Manager() { return m_client->m_pcInternal->m_pGuiManager; }
    template <class Screen>
    Screen* Top() {
        return dynamic_cast<Screen*>(Manager()->GetTopModalPanel());
    }
    // Presses a control as a click does.
    static void Press(CQVGuiControl& control) { control.HandleInputEvent(CQVGuiControl::kEventAccept, 1); }
    // The top screen takes the cancel input; a frame lets the manager
    // delete it.
    void Cancel() {
        Manager()->GetTopModalPanel()->HandleInputEvent(CQVGuiControl::kEventBack, 1);
        Frame();
    }
};

TEST_F(OptionsInPlay, TitleMenuOptionsKeepAndApplyDifficultySensitivityAndAKey) {
    m_client->DisplayMainMenu(1);
    auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 8; ++i) {
        Frame();
    }
    CClientOptions& options = m_client->m_pcInternal->m_cOptions;
    options.m_nDifficultyLevel = 1;
    options.m_nMouseSensitivity = 44;
    Press(menu->m_cOptionsButton);
    auto* optionsMenu = Top<CQVGuiOptionsMain>();
    ASSERT_NE(optionsMenu, nullptr);
    EXPECT_EQ(optionsMenu->GetUnfoundTags(), 0);

    Press(optionsMenu->m_cGameplay);
    auto* gameplay = Top<CQVGuiInGameGameplay>();
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(gameplay->GetUnfoundTags(), 0);
    Press(gameplay->m_cDiffRight);
    EXPECT_EQ(options.m_nDifficultyLevel, 2);

    Press(gameplay->m_cMouse);
    auto* mouse = Top<CQVGuiOptionsMouse>();
    ASSERT_NE(mouse, nullptr);
    mouse->m_cSensitivity.HandleInputEvent(CQVGuiControl::kEventRight, 1);
    EXPECT_EQ(options.m_nMouseSensitivity, 45);
    Cancel();

    // Tab (target cycling, Action205) to the B key.
    Press(gameplay->m_cKeyMap);
    auto* keys = Top<CQVGuiInGameOptKeyMappings>();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetUnfoundTags(), 0);
    CQVGuiKeyMapButton* target = nullptr;
    for (CQVGuiKeyMapButton* row : keys->GetRows()) {
        if (row->m_nActionId == 205) {
            target = row;
        }
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_nBoundKey, CQelInput::KEYBOARD_TAB);
    Press(*target);
    EXPECT_EQ(keys->IsCapturing(), 1);
    ASSERT_EQ(target->UpdateEvent(CQelInput::KEYBOARD_B), CQVGuiInGameOptKeyMappings::RESULT_TAKEN);
    Press(keys->m_cAccept);
    Frame();
    EXPECT_EQ(g_pQelInput->GetEvent(205, -1)->m_nControl, CQelInput::KEYBOARD_B);
    EXPECT_NE(SettingsText().find("Action205=52"), std::string::npos);

    ASSERT_EQ(Top<CQVGuiInGameGameplay>(), gameplay);
    Cancel();

    // Brightness reaches the renderer's gamma ramp at once.
    Press(optionsMenu->m_cGraphics);
    auto* graphics = Top<CQVGuiOptionsGraphics>();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetUnfoundTags(), 0);
    options.m_nBrightness = 57;
    graphics->SetUpOptions();
    graphics->m_cGamma.HandleInputEvent(CQVGuiControl::kEventRight, 1);
    EXPECT_EQ(options.m_nBrightness, 58);
    if (auto* device = dynamic_cast<COzmInternal*>(g_pOzmara)) {
        EXPECT_NEAR(device->GetGamma(), CQVGuiOptionsGraphics::GammaFor(58, 100), 1e-4f);
    }
    Cancel();
    ASSERT_EQ(Top<CQVGuiOptionsMain>(), optionsMenu);
    Cancel();
    EXPECT_EQ(Manager()->GetTopModalPanel(), nullptr);
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("Difficulty Level=2"), std::string::npos);
    EXPECT_NE(settings.find("Mouse Sensitivity=45"), std::string::npos);
    EXPECT_NE(settings.find("Brightness=58"), std::string::npos);
    ASSERT_NE(g_cServerQelAppServices.GetDifficultyLevel, nullptr);
    EXPECT_EQ(g_cServerQelAppServices.GetDifficultyLevel(), 2);
    EXPECT_FLOAT_EQ(options.GetMouseSenSetting(), 45.0f / 100.0f * 45.0f + 10.0f);
    // The title menu is still there to go on from.
    EXPECT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, menu);
}

}  // namespace
}  // namespace newgame

namespace newgame {
namespace {

// In play the menu input opens the options menu of play (the top menu's
// screen 7); a volume and an auto-pause mark changed from it are in the
// options at once, and closing the menu returns to play and writes them.
TEST_F(OptionsInPlay, TheMenuInputOpensTheInGameOptionsWhoseChangesAreKept) {
    ASSERT_NO_FATAL_FAILURE(EnterDemoArea());
    CClientQelAppInternal* client = m_client->m_pcInternal;
    CGuiInGame* gui = client->m_pInGameGui;
    ASSERT_NE(gui, nullptr);
    auto* menu = dynamic_cast<CQVGuiInGameOptions*>(gui->m_apScreens[7]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetUnfoundTags(), 0);
    client->HandleInputEvent(CQVGuiInGameOptions::kEventMenu, 1);
    Frame();
    ASSERT_TRUE(Manager()->PanelExists(menu));
    // The menu's tutorial pop-up, when the demo shows one, is put away first.
    for (int i = 0; i < 4 && Manager()->GetTopModalPanel() != nullptr; ++i) {
        Manager()->GetTopModalPanel()->HandleInputEvent(502, 1);
        Frame();
    }
    ASSERT_EQ(Manager()->GetTopModalPanel(), nullptr);
    EXPECT_EQ(menu->GetActiveControl(), &menu->m_aButtons[CQVGuiInGameOptions::BUTTON_SAVE]);

    CClientOptions& options = client->m_cOptions;
    options.m_nMusicVolume = 85;
    Press(menu->m_aButtons[CQVGuiInGameOptions::BUTTON_SOUND]);
    auto* sound = Top<CQVGuiOptionsSound>();
    ASSERT_NE(sound, nullptr);
    sound->m_aSliders[CQVGuiOptionsSound::SLIDER_MUSIC].HandleInputEvent(CQVGuiControl::kEventLeft, 1);
    EXPECT_EQ(options.m_nMusicVolume, 84);
    Cancel();

    options.SetFeedbackFlag(CClientOptions::AUTOPAUSE_ACTION_MENU, 0);
    Press(menu->m_aButtons[CQVGuiInGameOptions::BUTTON_AUTOPAUSE]);
    auto* pause = Top<CQVGuiInGameAutoPause>();
    ASSERT_NE(pause, nullptr);
    Press(pause->m_aBoxes[CClientOptions::AUTOPAUSE_ACTION_MENU - CQVGuiInGameAutoPause::kFirstBit]);
    Cancel();
    EXPECT_EQ(options.GetFeedbackFlag(CClientOptions::AUTOPAUSE_ACTION_MENU), 1);

    ASSERT_EQ(Manager()->GetTopModalPanel(), nullptr);
    menu->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(menu));
    EXPECT_EQ(client->m_nInputClass, 0);
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("Music Volume=84"), std::string::npos);
    EXPECT_NE(settings.find("Action Menu=1"), std::string::npos);

    // Quit asks first; OK ends the game at the next frames.
    client->HandleInputEvent(CQVGuiInGameOptions::kEventMenu, 1);
    Frame();
    while (Manager()->GetTopModalPanel() != nullptr && Manager()->GetTopModalPanel() != gui->m_pMessageBox) {
        Manager()->GetTopModalPanel()->HandleInputEvent(502, 1);
    }
    Press(menu->m_aButtons[CQVGuiInGameOptions::BUTTON_QUIT]);
    ASSERT_EQ(Manager()->GetTopModalPanel(), gui->m_pMessageBox);
    EXPECT_EQ(client->m_bEndGamePending, 0);
    gui->m_pMessageBox->HandleInputEvent(502, 1);
    EXPECT_EQ(client->m_bEndGamePending, 1);
}

}  // namespace
}  // namespace newgame

namespace newgame {
namespace {

// The border a check box draws in its state (not highlighted) draws its
// box: a frame (edges are drawn only with a corner image) around an inside;
// checked and unchecked insides differ.
void ExpectADrawnBox(CQVGuiButtonToggle& box, const std::string& what) {
    for (const int checked : {0, 1}) {
        const CQVGuiBorder& border = checked ? box.m_cSelected : box.m_cBorder;
        EXPECT_NE(border.m_pCorner, nullptr) << what << (checked ? " checked" : " unchecked") << ": no frame";
        EXPECT_NE(border.m_pEdge, nullptr) << what << (checked ? " checked" : " unchecked") << ": no frame";
        EXPECT_NE(border.m_pFill, nullptr) << what << (checked ? " checked" : " unchecked") << ": no inside";
    }
    EXPECT_FALSE(box.m_cSelected.m_cParams.m_cFill == box.m_cBorder.m_cParams.m_cFill)
        << what << ": checked looks as unchecked";
}

// Graphics' check boxes and the feedback list's rows draw their box on and
// off, and a row's mark follows a press on it.
TEST_F(OptionsInPlay, CheckBoxesDrawTheirBoxCheckedOrNot) {
    m_client->DisplayMainMenu(1);
    auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 8; ++i) {
        Frame();
    }
    Press(menu->m_cOptionsButton);
    auto* optionsMenu = Top<CQVGuiOptionsMain>();
    ASSERT_NE(optionsMenu, nullptr);

    Press(optionsMenu->m_cGraphics);
    auto* graphics = Top<CQVGuiOptionsGraphics>();
    ASSERT_NE(graphics, nullptr);
    ExpectADrawnBox(graphics->m_cShadows, "Shadows");
    ExpectADrawnBox(graphics->m_cGrass, "Grass");
    Cancel();

    Press(optionsMenu->m_cFeedback);
    auto* feedback = Top<CQVGuiOptionsFeedback>();
    ASSERT_NE(feedback, nullptr);
    ASSERT_EQ(feedback->m_cOptions.GetNumControls(), CQVGuiOptionsFeedback::kRowCount);
    CClientOptions& options = m_client->m_pcInternal->m_cOptions;
    for (int row = 0; row < CQVGuiOptionsFeedback::kRowCount; ++row) {
        auto* box = feedback->m_cOptions.GetControl(row)->AsButtonToggle();
        ASSERT_NE(box, nullptr) << row;
        ExpectADrawnBox(*box, "feedback row " + std::to_string(row));
        EXPECT_EQ(box->GetSelected(), options.GetFeedbackFlag(CQVGuiOptionsFeedback::kRows[row].bit) != 0) << row;
    }
    auto* first = feedback->m_cOptions.GetControl(0)->AsButtonToggle();
    const int was = first->GetSelected();
    Press(*first);
    EXPECT_NE(first->GetSelected(), was);
    EXPECT_EQ(first->GetSelected(), options.GetFeedbackFlag(CQVGuiOptionsFeedback::kRows[0].bit) != 0);
    Cancel();
    Cancel();
}

// The shadow and grass values the graphics screen shows are the renderer's
// from the start, whatever the renderer held before (a software renderer's
// defaults and a graphics card's differ).
TEST_F(OptionsInPlay, TheRendererDrawsTheShadowsTheGraphicsScreenShows) {
    const int quality = CClientOptions::s_nGpuQualityLevel;
    for (const int level : {0, 2}) {
        CClientOptions::s_nGpuQualityLevel = level;
        // The renderer as the other level left it.
        level == 0 ? OzmEnableSoftShadows() : OzmDisableShadows();
        ASSERT_EQ(m_client->LoadOptions(1), 1);
        CClientOptions& options = m_client->m_pcInternal->m_cOptions;
        EXPECT_EQ(enableshadows, options.m_nShadows) << "level " << level;
        EXPECT_EQ(enablesoftshadows, options.m_nShadows != 0 && options.m_nSoftShadows != 0) << "level " << level;
        EXPECT_EQ(enablegrass, options.m_nGrass) << "level " << level;

        m_client->DisplayMainMenu(1);
        auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 8; ++i) {
            Frame();
        }
        Press(menu->m_cOptionsButton);
        auto* optionsMenu = Top<CQVGuiOptionsMain>();
        ASSERT_NE(optionsMenu, nullptr);
        Press(optionsMenu->m_cGraphics);
        auto* graphics = Top<CQVGuiOptionsGraphics>();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(graphics->m_cShadows.GetSelected(), enableshadows) << "level " << level;
        Cancel();
        Cancel();
    }
    CClientOptions::s_nGpuQualityLevel = quality;
}

}  // namespace
}  // namespace newgame
