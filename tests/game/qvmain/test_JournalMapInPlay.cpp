// The journal screen and the area map in the running game on the demo
// data: the quest the first module's enter script opened is listed and
// described, and the second module's area map shows its picture, its map
// note and the party.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "CClientQelApp.h"
#include "CGuiInGame.h"
#include "CQVCJournal.h"
#include "CQVGuiInGameJournal.h"
#include "CQVGuiInGameMap.h"
#include "CQVGuiManager.h"
#include "CQVGuiTutorialBox.h"
#include "NewGameFixture.h"

namespace {

using JournalInPlay = newgame::NewGame;

TEST_F(JournalInPlay, JournalListsAndDescribesTheQuestAndClosingMarksItSeen) {
    EnterDemoArea();
    for (int i = 0; i < 5; ++i)
        Frame();
    CQVCJournal* journal = m_client->GetQuestJournal();
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->GetNumActiveEntries(), 1);
    EXPECT_EQ(journal->HasNewEntries(), 1);

    // The journal tab opens the journal: the quest is its one row, selected.
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->ShowQVInGameGui(5), 1);
    Frame();
    auto* screen = static_cast<CQVGuiInGameJournal*>(gui->m_apScreens[5]);
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    ASSERT_TRUE(manager->PanelExists(screen));
    ASSERT_EQ(screen->m_cItems.GetNumControls(), 1);
    CQelString name;
    journal->GetActiveEntryAt(0)->m_sName.GetString(0, &name, 0);
    EXPECT_STRNE(name.CStr(), "");
    EXPECT_STREQ(screen->m_cItems.GetControl(0)->AsButton()->m_cText.m_cParams.m_sText.CStr(), name.CStr());
    EXPECT_EQ(screen->m_cItems.GetSelectedIndex(), 0);
    // Pointing at it shows its text; closing the screens marks it seen.
    screen->OnControlEntered(screen->m_cItems.GetControl(0));
    EXPECT_STRNE(screen->m_cDescription.m_cText.m_cParams.m_sText.CStr(), "");
    manager->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(manager->PanelExists(screen));
    EXPECT_EQ(journal->HasNewEntries(), 0);
}

class MapInPlay : public newgame::NewGame {
protected:
    // The road into the second demo module, whose area has a map, until
    // the client controls the player's creature.
    void EnterSecondModule() { EnterDemoArea("demo2"); }
};

TEST_F(MapInPlay, MapShowsTheAreaItsNoteAndTheParty) {
    EnterSecondModule();
    for (int i = 0; i < 5; ++i)
        Frame();
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    // The map tab: the area's picture, the note at the landing site, the
    // player's arrow, and fog over what the party has not seen.
    ASSERT_EQ(gui->ShowQVInGameGui(6), 1);
    Frame();
    auto* map = static_cast<CQVGuiInGameMap*>(gui->m_apScreens[6]);
    ASSERT_TRUE(manager->PanelExists(map));
    EXPECT_STREQ(map->m_cPicture.m_cParams.m_cTexture.GetResRefStr(), "lbl_mapdemoarea2");
    EXPECT_EQ(map->m_cHider.m_bEnabled, 1);
    EXPECT_NE(std::string(map->m_cMapNote.m_cText.m_cParams.m_sText.CStr()).find("Landing site"), std::string::npos);
    Frame();
    EXPECT_EQ(map->m_cHider.m_nNotesDrawn, 1);
    EXPECT_GE(map->m_cHider.m_nPartyDrawn, 1) << "the player's arrow";
    EXPECT_GT(map->m_cHider.m_nFogDotsDrawn, 0) << "the unexplored rest of the area";
    // The demo data has no tutorial table, so no tutorial box comes up over
    // the map; back closes the screens.
    ASSERT_EQ(manager->GetTopModalPanel(), nullptr);
    manager->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(manager->PanelExists(map));
}

}  // namespace
