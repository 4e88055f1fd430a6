// The game's pause around the in-game screens in the running client on the
// demo data: a screen's first-time window, put away while the screen is
// up, leaves the pause to the screens, and closing them lets the game run.
#include <gtest/gtest.h>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CServerQelAppInternal.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class ScreenPauseInPlay : public NewGame {
protected:
    CGuiInGame* Gui() { return m_client->m_pcInternal->m_pInGameGui; }
    CQVGuiManager* Manager() { return Gui()->GetManager(); }
    int Paused() { return Server() != nullptr ? Server()->GetPauseState(2) : -1; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
};

TEST_F(ScreenPauseInPlay, TheInventorysFirstTimeWindowLeavesThePauseToTheScreens) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frames(3);
    ASSERT_EQ(Paused(), 0);
    ASSERT_NE(Gui()->ShowQVInGameGui(1), 0);
    Frames(2);
    ASSERT_EQ(Manager()->GetTopModalPanel(), Gui()->m_pTutorialWindow) << "the inventory's first-time window";
    EXPECT_EQ(Paused(), 1);
    // Its OK puts it away; the inventory stays up, and so does the pause.
    Gui()->m_pTutorialWindow->HandleInputEvent(502, 1);
    Frames(2);
    EXPECT_FALSE(Manager()->PanelExists(Gui()->m_pTutorialWindow));
    EXPECT_TRUE(Manager()->PanelExists(Gui()->m_apScreens[1]));
    EXPECT_EQ(Paused(), 1) << "the game runs under the inventory";
    // Closing the screens lets the game run again.
    ASSERT_EQ(Gui()->HideQVInGameGui(0), 1);
    Frames(2);
    EXPECT_EQ(Paused(), 0) << "the game stays paused after the screens close";
}

}  // namespace
