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
#include "CQVGuiOptionsGraphics.h"
#include "CQVGuiOptionsMouse.h"
#include "CQVGuiOptionsSound.h"
#include "COzmInternal.h"
#include "CQelInput.h"
#include "CServerQelAppServices.h"
#include "NewGameFixture.h"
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
