#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CServerQelApp.h"
#include "DemoFoes.h"
#include "DemoServerTest.h"

// The worked example of docs/MODDING.md, run as the document gives it
// (docs/modding/worked-example.sh) on the demo's game data before the
// server starts; then the module loads and a player enters it, as in the
// game.

namespace {

class ModdingExampleTest : public qeltest::DemoServerTest {};

void RunWorkedExample(const std::string& gameData) {
    const std::string command =
        std::string("bash '") + QEL_WORKED_EXAMPLE + "' '" + QEL_MODTOOL + "' '" + gameData + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(ModdingExampleTest, TheGuardsHitPointsLineAndTheEnterScriptTakeEffect) {
    ASSERT_NO_FATAL_FAILURE(StartDemoServer(RunWorkedExample));
    ASSERT_EQ(LoadDemoModule(), 1);
    Frame();

    CQVSObject* guard = ByTag("demo_guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->GetCurrentHitPoints(1), 20);
    EXPECT_EQ(guard->GetMaxHitPoints(0), 20);
    CQVSObject* raider = ByTag("demo_raider");
    ASSERT_NE(raider, nullptr);
    EXPECT_EQ(raider->GetCurrentHitPoints(1), demodata::kRaiderHitPoints) << "only the guard was changed";

    // The conversation the server opens for the guard.
    CResGFF gff(CQVSDialog::RESOURCE_TYPE_DLG, "DLG ", CResRef("demo_guard"));
    ASSERT_TRUE(gff.m_bLoaded);
    CQVSDialog dialog;
    ASSERT_EQ(dialog.LoadDialog(&gff, 1), 1);
    ASSERT_FALSE(dialog.m_lEntries.empty());
    CQelString line;
    ASSERT_EQ(dialog.m_lEntries[0].m_sText.GetString(0, &line), 1);
    EXPECT_STREQ(line.CStr(), "Halt! Nobody passes without a pass.");

    // A player enters: the new enter script runs, the module's own part of it
    // too.
    CQVSPlayer* player = new CQVSPlayer(1);
    player->m_nLoginState = CQVSPlayer::LOGIN_LOADING;
    App()->m_lPlayerList.AddTail(player);
    ASSERT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
    ASSERT_EQ(m_pServer->MovePlayerToArea(player), 1);
    ASSERT_EQ(App()->LoadCharacterFinish(player, 0), 1);
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    char entered = 0;
    EXPECT_EQ(App()->m_cGlobalVariableTable.GetValueNumber(CQelString("G_Mod_Entered"), entered), 1);
    EXPECT_EQ(entered, 1);
    char visits = 0;
    EXPECT_EQ(App()->m_cGlobalVariableTable.GetValueNumber(CQelString("G_Demo_Visits"), visits), 1);
    EXPECT_EQ(visits, 1);
}

}  // namespace
