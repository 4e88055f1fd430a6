/*
 * Checks the table of function pointers that script commands use to reach the client, and the
 * wager arithmetic of the card game. The first fixture starts a whole client with a GUI, calls
 * through g_cQVCommandClientServices and reads the effect back from the client, its GUI, its party
 * or its object twins. That table is global state: it is filled while the client lives and cleared
 * when the client goes. The second fixture links a hand-made server, one player and one creature
 * to a bare client, so that each game is settled against the creature's m_nGold and end scripts
 * are recorded instead of run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCommandClientServices.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVCCreature.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "ClientFrameWorld.h"
#include "CVirtualMachine.h"
#include "CreatureSandbox.h"

namespace {

using clientframetest::ClientFrameWorld;
using clientframetest::NamedTwin;

// A client started the production way, with an in-game GUI over a GUI
// manager.
class CommandClientServices : public ::testing::Test {
protected:
    void SetUp() override {
        // App() goes through the world, so the world has to exist before anything below is
        // touched. The null checks that follow leave a manager or GUI already in place alone
        // instead of overwriting its pointer.
        world = std::make_unique<ClientFrameWorld>();
        // The client deletes both when it goes.
        if (App()->m_pGuiManager == nullptr) {
            App()->m_pGuiManager = new CQVGuiManager();
        }
        // The in-game GUI takes the manager in its constructor, so this step has to follow the one
        // above.
        if (App()->m_pInGameGui == nullptr) {
            App()->m_pInGameGui = new CGuiInGame(App()->m_pGuiManager, App());
        }
        // The client's initialisation makes the shared pop-ups.
        if (!App()->m_pInGameGui->m_bGlobalInitialized) {
            App()->m_pInGameGui->InitializeGlobal();
        }
    }
    void TearDown() override { world.reset(); }
    CClientQelAppInternal* App() { return world->App(); }

    std::unique_ptr<ClientFrameWorld> world;
};

TEST_F(CommandClientServices, TheClientInstallsItsCallsAndTakesThemAlongWhenItGoes) {
    // This is a reference to the global table, not a copy, so the checks read what the running
    // client has put there.
    const CQVCommandClientServices& s = g_cQVCommandClientServices;
    // Only the calls whose client parts do not exist yet stay empty.
    const void* const installed[] = {
        reinterpret_cast<const void*>(s.SetMusicVolume),    reinterpret_cast<const void*>(s.SetSoundMode),
        reinterpret_cast<const void*>(s.ClearInputEvents),  reinterpret_cast<const void*>(s.PlayMovie),
        reinterpret_cast<const void*>(s.AddMovieToMovieQueue), reinterpret_cast<const void*>(s.PlayMovieQueue),
        reinterpret_cast<const void*>(s.IsMoviePlaying),    reinterpret_cast<const void*>(s.PlayRumblePattern),
        reinterpret_cast<const void*>(s.StopRumblePattern),
        reinterpret_cast<const void*>(s.StartGlobalFade),   reinterpret_cast<const void*>(s.SetSpeedBlurRatio),
        reinterpret_cast<const void*>(s.EnableSpeedBlur),   reinterpret_cast<const void*>(s.PlayRoomAnimation),
        reinterpret_cast<const void*>(s.DisplayMessageBox), reinterpret_cast<const void*>(s.DisplayDatapad),
        reinterpret_cast<const void*>(s.SetFeedbackInfo),   reinterpret_cast<const void*>(s.SetTutorialWindowsEnabled),
        reinterpret_cast<const void*>(s.ShowTutorialWindow), reinterpret_cast<const void*>(s.ShowLevelUpGUI),
        reinterpret_cast<const void*>(s.ShowDemoScreen),    reinterpret_cast<const void*>(s.SuppressStatusSummary),
        reinterpret_cast<const void*>(s.StartCreditSequence), reinterpret_cast<const void*>(s.IsCreditSequenceInProgress),
        reinterpret_cast<const void*>(s.GetMiniGame),       reinterpret_cast<const void*>(s.GetMGOArray),
        reinterpret_cast<const void*>(s.StartDorvinGame),   reinterpret_cast<const void*>(s.GetDorvinResult),
        reinterpret_cast<const void*>(s.ResetDriveAcceleration),
        reinterpret_cast<const void*>(s.HandOffPlayerCharacter),
        reinterpret_cast<const void*>(s.IsConversationOrModuleMoveRunning),
        reinterpret_cast<const void*>(s.SetEndGamePending), reinterpret_cast<const void*>(s.SetPausedByCombat),
        reinterpret_cast<const void*>(s.SetClientAreaFogColor), reinterpret_cast<const void*>(s.SetClientAreaWeather),
        reinterpret_cast<const void*>(s.HideLoadScreen),
        reinterpret_cast<const void*>(s.GetClientPartyIndex),
        reinterpret_cast<const void*>(s.SetClientPartyLeader),
    };
    // A call added to the table without a row here makes the two sizes differ. The comparison
    // works as long as the table holds nothing but function pointers of the size of a void
    // pointer: 37 rows stand for 37 calls.
    EXPECT_EQ(sizeof(installed), sizeof(CQVCommandClientServices)) << "a call has no row";
    for (size_t i = 0; i < sizeof(installed) / sizeof(installed[0]); ++i) {
        EXPECT_NE(installed[i], nullptr) << i;
    }
    // A filled entry does not yet prove where it leads, so one call is made and its answer
    // compared with the client's own array.
    EXPECT_EQ(s.GetMGOArray(), App()->m_pMGOArray);
    // The client is destroyed in mid-test to see the table emptied. App() must not be used after
    // this; the reset in TearDown then finds an empty pointer and does nothing.
    world.reset();
    EXPECT_EQ(g_cQVCommandClientServices.GetMGOArray, nullptr);
    EXPECT_EQ(CQVGuiMessageBox::s_pfnEndPause, nullptr);
}

TEST_F(CommandClientServices, AScriptMessageBoxPausesUntilItIsClosed) {
    g_cQVCommandClientServices.DisplayMessageBox(5, CResRef("icon_warn"));
    world->Frame(0.02);
    EXPECT_EQ(App()->GetPausedByCombat(), 1);
    auto* box = dynamic_cast<CQVGuiMessageBox*>(App()->m_pGuiManager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    // The script's box is a notice with one answer, so cancelling is switched off even though the
    // control itself still exists.
    EXPECT_EQ(box->GetAllowCancel(), 0);
    EXPECT_TRUE(box->GetIcon() == CResRef("icon_warn"));
    // The notice's hidden Cancel, where a move can take the focus, answers as
    // OK does: it closes the box and ends the pause.
    box->m_cCancelButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    world->Frame(0.02);
    EXPECT_EQ(App()->GetPausedByCombat(), 0);
    // The same box serves the next script message.
    g_cQVCommandClientServices.DisplayMessageBox(6, CResRef());
    // Closing the box took it off the screen without deleting it, so the pointer from the first
    // message can be compared with the new top panel. No frame runs in between: the box is on the
    // modal stack as soon as the call returns.
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), box);
}

TEST_F(CommandClientServices, AFadeOutDarkensAfterItsDelayOverItsDuration) {
    // The first argument 0 fades out and 1 fades in; then come the delay and the duration in
    // seconds. The opacity is asked for by time since the start, not by step: at 1.5 s it is (1.5
    // - 0.5) / 2.0 = 0.5, and at 2.5 s the fade is complete.
    g_cQVCommandClientServices.StartGlobalFade(0, 0.5f, 2.0f, Vector(0.0f, 0.0f, 0.0f));
    CGuiInGame* gui = App()->m_pInGameGui;
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(0.4f), 0.0f);
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(2.5f), 1.0f);
    g_cQVCommandClientServices.StartGlobalFade(1, 0.0f, 1.0f, Vector(1.0f, 1.0f, 1.0f));
    // A fade in runs the other way, from 1 down to 0: 1 - 0.25 / 1.0 = 0.75.
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(0.25f), 0.75f);
    // The fade lock keeps the fade as it is.
    gui->m_bFadeUntilScript = 1;
    g_cQVCommandClientServices.StartGlobalFade(0, 0.0f, 1.0f, Vector(0.0f, 0.0f, 0.0f));
    // Had the locked call been taken, the flag would now be 0 for a fade out.
    EXPECT_EQ(gui->m_bGlobalFadeIn, 1);
}

TEST_F(CommandClientServices, FeedbackTextReachesTheTwinOfTheServerObject) {
    NamedTwin* twin = new NamedTwin(5, "twin");
    // Client twins stand under the server id with bit 31 set.
    world->Enter(twin, 0x80000030);
    // The caller passes server ids. 0x30 finds the twin entered as 0x80000030, while 0x31 has no
    // twin, and its text must be dropped without landing on another object.
    g_cQVCommandClientServices.SetFeedbackInfo(0x30, "BAD STRREF");
    g_cQVCommandClientServices.SetFeedbackInfo(0x31, "nobody");
    EXPECT_STREQ(twin->m_sFeedbackText.CStr(), "BAD STRREF");
}

// Destroying the player character: the next member of the client party
// takes over and the old one leaves the party; any other object changes
// nothing.
TEST_F(CommandClientServices, TheNextPartyMemberTakesOverADestroyedPlayerCharacter) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    ASSERT_NE(server, nullptr);
    // The server's table of this client world holds the two creatures.
    ASSERT_EQ(server->m_pGameObjectArray, nullptr);
    // The table is lent to the server for this test alone. The assertion above makes sure that no
    // existing table is overwritten, and the end of the test takes this one away again.
    server->m_pGameObjectArray = new CGameObjectArray(1);
    CQVSCreature* first = new CQVSCreature(0x41);
    CQVSCreature* second = new CQVSCreature(0x42);
    server->m_pGameObjectArray->AddObjectAtPos(0x41, first);
    server->m_pGameObjectArray->AddObjectAtPos(0x42, second);
    // Each server creature gets a client twin under the converted id. The hand-off is called with
    // server ids, but the party and the player creature are compared by the client ids a and b.
    const uint64_t a = world->Enter(new CQVCCreature(), ServerToClientObjectId(first->m_idSelf));
    const uint64_t b = world->Enter(new CQVCCreature(), ServerToClientObjectId(second->m_idSelf));
    App()->SetPlayerCreature(a);
    // The answer 1 is the second position: making a the player creature has already put it in the
    // party at position 0.
    ASSERT_EQ(App()->m_pParty->AddCharacter(b), 1);
    // The second creature is a party member but not the player's, so player and party stay as they
    // were.
    g_cQVCommandClientServices.HandOffPlayerCharacter(second->m_idSelf);
    EXPECT_EQ(App()->GetPlayerCreature()->m_idSelf, a);
    EXPECT_EQ(App()->m_pParty->GetNumMembers(), 2);
    g_cQVCommandClientServices.HandOffPlayerCharacter(first->m_idSelf);
    EXPECT_EQ(App()->GetPlayerCreature()->m_idSelf, b);
    EXPECT_EQ(App()->m_pParty->GetNumMembers(), 1);
    EXPECT_EQ(App()->m_pParty->GetCharacter(0), b);
    // Each creature leaves the table before it is deleted, and the table pointer is cleared last,
    // so the world's teardown meets no freed object.
    for (CQVSCreature* c : {first, second}) {
        server->m_pGameObjectArray->DeleteObject(c->m_idSelf, c);
        delete c;
    }
    delete server->m_pGameObjectArray;
    server->m_pGameObjectArray = nullptr;
}

// The card game over a server whose player creature holds credits.
class CardGame : public ::testing::Test {
protected:
    void SetUp() override {
        server.m_pGameObjectArray = new CGameObjectArray(1);
        creature = new CQVSCreature(0x10);
        server.m_pGameObjectArray->AddObjectAtPos(0x10, creature);
        CQVSPlayer* player = new CQVSPlayer(0);
        // The player record names the creature by id. This link leads from the server's player
        // list to the credits that a game reads and changes.
        player->m_oidNWSObject = 0x10;
        server.m_lPlayerList.AddTail(player);
        g_pVirtualMachine = &machine;
    }
    // The machine is a member of the fixture and dies with it, so the global pointer must not
    // outlast the test.
    void TearDown() override { g_pVirtualMachine = nullptr; }

    CServerQelAppInternal server{nullptr};
    CQVSCreature* creature = nullptr;
    qeltest::RecordingVirtualMachine machine;
    CClientQelApp client;
};

TEST_F(CardGame, TheWagerIsCutToTheCreditsAndTheCreditsStayWithinTheirRange) {
    struct Row {
        int32_t credits;
        int wager;
        int won;
        int32_t wagered;  // after the start's cut
        int32_t after;
    };
    // In the first row 500 is cut to the 300 held, and losing leaves 300 - 300 = 0. In the third,
    // 999999900 + 500 would be 1000000400, so the result stops at 999999999.
    const Row rows[] = {
        {300, 500, 0, 300, 0},                        // a lost wager leaves nothing, not less
        {300, 100, 1, 100, 400},                      //
        {999999900, 500, 1, 500, 999999999},          // a win stops at the counter's cap
        {50, -5, 1, -5, 50},                          // a wager not above 0 stands and settles nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.credits);
        creature->m_nGold = r.credits;
        // The credits are set first because the wager is cut at the start. All rows share one
        // client, so each game has to end before the next row can start its own.
        client.StartDorvinGame(2, "end_cards", r.wager, 0, 0x7F000000);
        ASSERT_EQ(client.IsDorvinGameRunning(), 1);
        client.StartDorvinGame(3, "other", 10, 0, 0x7F000000);  // ignored while one runs
        int result = -1;
        int wager = 0;
        // The result begins at -1 to show that a running game writes 0 into it. The wager would
        // read 10 here if the second start had replaced the first.
        client.GetDorvinResults(&result, &wager);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(wager, r.wagered);
        client.EndDorvinGame(r.won, wager, 0, 0x7F000000);
        EXPECT_EQ(client.IsDorvinGameRunning(), 0);
        EXPECT_EQ(creature->m_nGold, r.after);
    }
    // Each game ran its end script without a caller.
    ASSERT_EQ(machine.m_lRuns.size(), 4u);
    // Four rows give four runs; the ignored starts named "other" add none.
    EXPECT_EQ(machine.m_lRuns[0].name, "end_cards");
}

TEST_F(CardGame, ARematchStartsAtOnceWithoutAWagerOrTheEndScript) {
    creature->m_nGold = 100;
    client.StartDorvinGame(2, "end_cards", 60, 0, 0x7F000000);
    // The third argument asks for a rematch. The win is paid first, 100 + 60 = 160, and the new
    // game then runs with a wager of 0.
    client.EndDorvinGame(1, 60, 1, 0x7F000000);
    EXPECT_EQ(creature->m_nGold, 160);
    EXPECT_EQ(client.IsDorvinGameRunning(), 1);
    int wager = -1;
    // A caller may pass null for the result it does not want.
    client.GetDorvinResults(nullptr, &wager);
    EXPECT_EQ(wager, 0);
    EXPECT_TRUE(machine.m_lRuns.empty());
    // Ending without a rematch runs the script, once for the whole series.
    client.EndDorvinGame(0, 0, 0, 0x7F000000);
    EXPECT_EQ(machine.m_lRuns.size(), 1u);
}

}  // namespace
