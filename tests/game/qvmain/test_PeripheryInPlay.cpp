// The periphery of play in the running demo game: the pad's quick menu
// quick-saves, the quick-load key brings that save back, and the credits
// and the demo screen come up from their script commands and go again.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVDemoScreen.h"
#include "CQVGuiInGameCredits.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQelFile.h"
#include "CQelSound.h"
#include "CVirtualMachine.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

bool QuickSaveExists() {
    CQelFile archive(CQelString("SAVES:000000 - QUICKSAVE\\SAVEGAME"), 2057, "rb");
    return archive.FileOpened() != 0;
}

char Beats(CServerQelAppInternal* server) {
    char beats = -1;
    if (server == nullptr || !server->m_cGlobalVariableTable.GetValueNumber(CQelString("G_Demo_Beats"), beats))
        return -1;
    return beats;
}

TEST_F(NewGame, QuickSaveFromThePadMenuThenQuickLoadRestoresIt) {
    EnterDemoArea();
    CClientQelAppInternal* client = m_client->m_pcInternal;
    CGuiInGame* gui = client->m_pInGameGui;
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->m_pHud, nullptr);
    ASSERT_TRUE(client->m_pGuiManager->PanelExists(gui->m_pHud));
    ASSERT_TRUE(Server()->m_cGlobalVariableTable.SetValueNumber(CQelString("G_Demo_Beats"), 5));

    // The load screen goes first (and any tutorial window that comes up).
    for (int i = 0; i < 200 && !client->m_pGuiManager->IsModalStackEmpty(); ++i) {
        if (client->m_pGuiManager->GetTopModalPanel() == gui->m_pTutorialWindow)
            gui->m_pTutorialWindow->HandleInputEvent(40, 1);
        usleep(10000);
        Frame();
    }
    ASSERT_EQ(client->m_pGuiManager->IsModalStackEmpty(), 1);
    // The pad's Y button reaches the HUD through the GUI manager.
    client->m_pGuiManager->HandleInputEvent(42, 1);
    CQVGuiMainInterface::CQVGamepadMenuIos* menu = gui->m_pHud->m_pQuickMenu;
    ASSERT_EQ(client->m_pGuiManager->GetTopModalPanel(), menu);
    menu->HandleInputEvent(50, 1);
    menu->HandleInputEvent(50, 1);
    menu->HandleInputEvent(50, 1);
    if (menu->m_nSelected == CQVGuiMainInterface::CQVGamepadMenuIos::kItemStealth)
        menu->HandleInputEvent(50, 1);
    ASSERT_EQ(menu->m_nSelected, CQVGuiMainInterface::CQVGamepadMenuIos::kItemSave);
    menu->HandleInputEvent(39, 1);
    for (int i = 0; i < 60 && !QuickSaveExists(); ++i)
        Frame();
    ASSERT_TRUE(QuickSaveExists());
    Frame();
    EXPECT_FALSE(client->m_pGuiManager->PanelExists(menu));

    // Play goes on and changes the state; the quick-load key brings the
    // saved state back.
    ASSERT_TRUE(Server()->m_cGlobalVariableTable.SetValueNumber(CQelString("G_Demo_Beats"), 99));
    const void* oldModule = Server()->GetModule();
    client->HandleInputEvent(263, 1);
    EXPECT_EQ(gui->m_nQuickLoadFailures, 0);
    EXPECT_EQ(client->m_bLoadingSaveGame, 1);
    bool back = false;
    for (int i = 0; i < 120 && !back; ++i) {
        usleep(10000);
        Frame();
        back = Server() != nullptr && Server()->GetModule() != nullptr && Server()->GetModule() != oldModule &&
               Server()->m_bLoadingModule == 0 && m_client->GetPlayerCreature() != nullptr;
    }
    ASSERT_TRUE(back);
    // The quick save's globals (a heartbeat may have counted one more).
    EXPECT_GE(Beats(Server()), 5);
    EXPECT_LT(Beats(Server()), 20);
}

TEST_F(NewGame, CreditsAndTheDemoScreenComeFromTheirScriptCommands) {
    EnterDemoArea();
    CClientQelAppInternal* client = m_client->m_pcInternal;
    CQVGuiManager* manager = client->m_pGuiManager;
    ASSERT_NE(g_pVirtualMachine, nullptr);
    ASSERT_EQ(g_pVirtualMachine->RunScript(CQelString("demo_credits"), 0x7F000000, 0), 1);
    ASSERT_EQ(client->m_bCreditsRunning, 1);
    auto* credits = dynamic_cast<CQVGuiInGameCredits*>(manager->GetTopModalPanel());
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->m_nNameCount, 3) << "the demo's credits table";
    EXPECT_EQ(client->GetInputClass(), 2);
    // Cancel ends them; the client's credit sequence ends with them.
    manager->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(manager->PanelExists(credits));
    EXPECT_EQ(client->m_bCreditsRunning, 0);

    ASSERT_EQ(g_pVirtualMachine->RunScript(CQelString("demo_showdemo"), 0x7F000000, 0), 1);
    CQVDemoScreen* demo = client->m_pInGameGui->m_pDemoScreen;
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->m_nDuration, 2000u);
    EXPECT_EQ(manager->GetTopModalPanel(), demo);
    manager->HandleInputEvent(39, 1);
    EXPECT_EQ(client->m_pInGameGui->m_pDemoScreen, demo) << "held for its time";
    // The game ends with the screen up: the sounds it paused play again,
    // the next title's music among them.
    ASSERT_NE(g_pQelSound, nullptr);
    EXPECT_EQ(g_pQelSound->GetSoundMode(), CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC);
    client->m_pInGameGui->ShutDown();
    EXPECT_EQ(g_pQelSound->GetSoundMode(), 0);
}

}  // namespace
}  // namespace newgame
