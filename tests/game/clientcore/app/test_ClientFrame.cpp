#include <gtest/gtest.h>

#include <memory>

#include "../../../libsource/qelresman/test_CQelResManFixture.h"
#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVGuiStatusSummary.h"
#include "CQVSArea.h"
#include "CQelLinkedList.h"
#include "CStatusSummary.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"
#include "ClientFrameWorld.h"
#include "OzmGlobals.h"
#include "TlkWriter.h"

using clientframetest::ClientFrameWorld;
using clientframetest::NamedTwin;

namespace {

constexpr uint64_t kNone = 0x7F000000;

CQelLinkedList<uint64_t>* ClientFrameList(std::initializer_list<uint64_t> ids) {
    auto* list = new CQelLinkedList<uint64_t>();
    for (uint64_t id : ids)
        list->AddTail(new uint64_t(id));
    return list;
}

class ClientPause : public testing::Test, public ClientFrameWorld {
public:
    CWorldTimer* World() { return App()->m_pWorldTimer; }
    CWorldTimer* LevelOne() { return App()->m_pLevelOneTimer; }
    CWorldTimer* Pause() { return App()->m_pPauseTimer; }
};

// The timer of a listed object, an unlisted one and of no object at each
// pause level; an id that is not in the client table is never listed.
TEST_F(ClientPause, ActiveTimerFollowsLevelAndExclusionList) {
    const uint64_t listed = Enter(new NamedTwin(5, "a"), 1);
    const uint64_t unlisted = Enter(new NamedTwin(5, "b"), 2);
    struct Case {
        uint8_t level;
        CWorldTimer* (ClientPause::*listedTimer)();
    };
    const Case cases[] = {{0, &ClientPause::World}, {1, &ClientPause::LevelOne}, {2, &ClientPause::Pause}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        if (c.level != 0)
            App()->SetPauseState(c.level, 1, ClientFrameList({listed, 0x80000099u}));
        EXPECT_EQ(App()->GetActivePauseState(), c.level);
        EXPECT_EQ(App()->GetActiveTimer(listed), (this->*c.listedTimer)());
        EXPECT_EQ(App()->GetActiveTimer(unlisted), World());
        EXPECT_EQ(App()->GetActiveTimer(kNone), World());
        EXPECT_EQ(App()->IsOnExclusionList(0x80000099u), 0) << "not in the table, so not listed";
    }
    App()->SetPauseState(2, 0, nullptr);
    EXPECT_EQ(App()->IsOnExclusionList(listed), 0) << "a change of level replaces the list";
    EXPECT_EQ(App()->GetActiveTimer(listed), World());
}

// Clearing level one restarts the world timer from the moment of the clear,
// not from when the level was set.
TEST_F(ClientPause, WorldTimerResumesWithoutThePausedTime) {
    Frame(0.1);
    App()->SetPauseState(1, 1, nullptr);
    EXPECT_EQ(World()->GetSnapshotTimeDifference(), 0u);
    Frame(5.0);
    Frame(5.0);
    App()->SetPauseState(1, 0, nullptr);
    EXPECT_EQ(World()->GetSnapshotTimeDifference(), 0u);
    Frame(0.033);
    EXPECT_EQ(World()->GetSnapshotTimeDifference(), 33000u);
}

// Level two cleared while level one holds leaves the world timer paused;
// clearing level one then starts it again.
TEST_F(ClientPause, LevelTwoClearedUnderLevelOneKeepsWorldPaused) {
    App()->SetPauseState(1, 1, nullptr);
    App()->SetPauseState(2, 1, nullptr);
    App()->SetPauseState(2, 0, nullptr);
    EXPECT_EQ(App()->GetPauseState(3), 1);
    EXPECT_EQ(World()->m_bPaused, 1);
    World()->SetSnapshotTime();
    EXPECT_EQ(World()->GetSnapshotTimeDifference(), 0u);
    App()->SetPauseState(1, 0, nullptr);
    EXPECT_EQ(World()->m_bPaused, 0);
    EXPECT_EQ(App()->GetPauseState(3), 0);
}

// A killed party member pauses once within two seconds, however often the
// auto-pause is asked for.
TEST_F(ClientPause, KilledPartyMemberAutoPausesOnceInTwoSeconds) {
    App()->SetAutoPaused(1, 9);
    Frame(0.1);
    EXPECT_EQ(m_pServer->m_nPause, 2);
    App()->SetAutoPaused(0, 0);
    Frame(0.5);
    EXPECT_EQ(m_pServer->m_nPause, 0);
    App()->SetAutoPaused(1, 9);
    Frame(0.5);
    EXPECT_EQ(m_pServer->m_nPause, 0) << "within 2 s of the first";
    EXPECT_EQ(m_pServer->m_nToggles, 2);
    for (int i = 0; i < 10; ++i)
        Frame(0.1);
    App()->SetAutoPaused(1, 9);
    Frame(0.1);
    EXPECT_EQ(m_pServer->m_nPause, 2);
}

// An automatic pause ends with the pause whichever way it is lifted: the
// pause key, or a closed box or screen that lowers the pause it found; a
// later sighting then pauses the game again.
TEST_F(ClientPause, AnAutoPauseEndsWithItsPause) {
    const struct {
        const char* way;
        void (*lift)(CClientQelAppInternal* app);
    } ways[] = {{"the pause key's lift", [](CClientQelAppInternal* app) { app->SetAutoPaused(0, 0); }},
                {"a closed screen's lift", [](CClientQelAppInternal* app) { app->SetPausedByCombat(0, 0, 0); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        App()->SetAutoPaused(1, 1);
        Frame(0.1);
        ASSERT_EQ(m_pServer->m_nPause, 2);
        EXPECT_EQ(App()->GetAutoPaused(), 1);
        way.lift(App());
        Frame(0.1);
        EXPECT_EQ(m_pServer->m_nPause, 0);
        EXPECT_EQ(App()->GetAutoPaused(), 0);
        App()->SetAutoPaused(1, 1);
        Frame(0.1);
        EXPECT_EQ(m_pServer->m_nPause, 2) << "the next sighting pauses again";
        App()->SetAutoPaused(0, 0);
        Frame(0.1);
    }
}

// During the enemy delay an auto-pause waits a second, and does not come
// when combat started meanwhile.
TEST_F(ClientPause, EnemyDelayDefersTheAutoPauseBySecond) {
    for (int combat : {0, 1}) {
        SCOPED_TRACE(combat);
        m_pServer->m_nPause = 0;
        App()->m_nAutoPaused = 0;
        App()->m_bCombatMode = 0;
        App()->DelayNextEnemyAutoPause();
        App()->SetAutoPaused(1, 5);
        EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 0);
        Frame(0.6);
        EXPECT_EQ(m_pServer->m_nPause, 0);
        App()->m_bCombatMode = combat;
        Frame(0.5);
        EXPECT_EQ(m_pServer->m_nPause, combat ? 0 : 2);
        EXPECT_EQ(App()->m_nPendingAutoPauseReason, combat ? 5 : 255);
        // The deferred request raises the pause for reason 1; the pending
        // reason's own request then finds the auto-pause already set.
        if (!combat) {
            EXPECT_EQ(App()->m_pInGameGui->m_nPausedReason, 1);
        }
    }
}

// Only the first pause request of a frame counts.
TEST_F(ClientPause, SecondRequestInAFrameIsIgnored) {
    App()->SetPausedByCombat(1, 4, 0);
    App()->SetPausedByCombat(1, 12, 0);
    App()->SetPausedByCombat(0, 0, 0);
    EXPECT_EQ(m_pServer->m_nToggles, 0) << "the toggle waits for the end of the frame";
    Frame(0.1);
    EXPECT_EQ(m_pServer->m_nPause, 2);
    EXPECT_EQ(App()->m_pInGameGui->m_nPausedShown, 1);
    EXPECT_EQ(App()->m_pInGameGui->m_nPausedReason, 4);
    EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 0);
    // During a conversation only the help screen or a forced request pass.
    App()->m_pInGameGui->SetGlobalDialogState(2);
    App()->SetPausedByCombat(0, 4, 0);
    EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 0);
    App()->SetPausedByCombat(0, 13, 0);
    EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 1);
}

class ClientFrame : public ClientPause {};

// While a module load stalls the server, a frame only receives frames;
// at load stage 4 it also takes its frame time for input.
TEST_F(ClientFrame, ModuleLoadStallOnlyReceivesFrames) {
    for (int32_t stage : {0, 2, 4}) {
        SCOPED_TRACE(stage);
        m_cStats.m_bActive = 1;
        m_cStats.m_nKind = CQVReentrantServerStats::KIND_MODULE_LOAD;
        m_cStats.m_nProgress = stage;
        App()->m_bAreaNotReady = 0;
        App()->m_nPendingTutorialWindow = 3;
        App()->SetPausedByCombat(1, 4, 0);
        EXPECT_EQ(Frame(0.2), 0);
        EXPECT_EQ(App()->m_bAreaNotReady, 1);
        EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 1) << "the end of the frame did not run";
        EXPECT_EQ(App()->m_nPendingTutorialWindow, 3);
        EXPECT_EQ(m_pServer->m_nToggles, 0);
        App()->m_nFrameFlags = 0;
    }
    // The first stall frame after the start only clears the start.
    m_cStats.m_bSkipOneFrame = 1;
    m_cStats.m_bFinished = 1;
    Frame(0.1);
    EXPECT_EQ(m_cStats.m_bSkipOneFrame, 0);
    EXPECT_EQ(m_cStats.m_bActive, 1);
    Frame(0.1);
    EXPECT_EQ(m_cStats.m_bActive, 0);
    EXPECT_EQ(m_nServersDestroyed, 0);
}

// A stall that ends with an error destroys the server and returns to the
// main menu; one that ends well does neither.
TEST_F(ClientFrame, StallEndingInErrorReturnsToTheMainMenu) {
    for (int32_t error : {0, 5}) {
        SCOPED_TRACE(error);
        m_cStats = CQVReentrantServerStats{};
        m_cStats.m_bActive = 1;
        m_cStats.m_nKind = CQVReentrantServerStats::KIND_MODULE_LOAD;
        m_cStats.m_bFinished = 1;
        m_cStats.m_nErrorCode = error;
        Frame(0.1);
        EXPECT_EQ(m_cStats.m_bActive, 0);
        EXPECT_EQ(m_cStats.m_bFinished, 0);
        EXPECT_EQ(m_nServersDestroyed, error != 0 ? 1 : 0);
        EXPECT_EQ(m_cClient.m_nMainMenus, error != 0 ? 1 : 0);
    }
}

// A pending end of the game shows the death message once while its delay
// runs down and returns to the main menu when the delay is over.
TEST_F(ClientFrame, EndOfGameWaitsForItsDelay) {
    EnsureGui();
    // The in-game GUI over the GUI manager, as the client's start makes it.
    delete App()->m_pInGameGui;
    App()->m_pInGameGui = new CGuiInGame(App()->m_pGuiManager, App());
    App()->m_bEndGamePending = 1;
    App()->m_fEndGameDelay = 1.0f;
    App()->m_bShowDeathMessage = 1;
    const int shownBefore = App()->m_pInGameGui->m_nDeathMessagesShown;
    const struct {
        double frame;
        int pending;
        int menus;
    } steps[] = {{0.4, 1, 0}, {0.4, 1, 0}, {0.4, 1, 0}, {0.1, 0, 1}};
    for (const auto& step : steps) {
        Frame(step.frame);
        EXPECT_EQ(App()->m_bEndGamePending, step.pending);
        EXPECT_EQ(m_cClient.m_nMainMenus, step.menus);
    }
    EXPECT_EQ(App()->m_pInGameGui->m_nDeathMessagesShown, shownBefore + 1);
    EXPECT_EQ(App()->m_bShowDeathMessage, 1) << "set again for the next game";
}

// While the delay of a pending end of the game runs, the death box comes
// back when something takes it away; at the end of the delay the box goes
// (and the slowed game with it), the HUD is hidden and the title menu shows.
TEST_F(ClientFrame, EndOfGameKeepsTheDeathBoxUpThenTakesItAway) {
    EnsureGui();
    // The in-game GUI over the GUI manager, as the client's start makes it.
    delete App()->m_pInGameGui;
    App()->m_pInGameGui = new CGuiInGame(App()->m_pGuiManager, App());
    App()->InstallGuiHostCalls();
    CGuiInGame* gui = App()->m_pInGameGui;
    App()->m_bEndGamePending = 1;
    App()->m_fEndGameDelay = 1.0f;
    App()->m_bShowDeathMessage = 1;
    Frame(0.3);
    EXPECT_TRUE(gui->IsDeathMessageShown());
    EXPECT_EQ(App()->m_bSlowGame, 1);
    App()->m_pGuiManager->RemovePanel(gui->m_pDeathDisplay);
    Frame(0.3);
    EXPECT_TRUE(gui->IsDeathMessageShown()) << "shown again while the delay runs";
    const int shown = gui->m_nDeathMessagesShown;
    // The box slows the game to a quarter: the rest of the delay takes
    // longer than its seconds.
    for (int frame = 0; frame < 20 && m_cClient.m_nMainMenus == 0; ++frame)
        Frame(0.5);
    ASSERT_EQ(m_cClient.m_nMainMenus, 1);
    EXPECT_FALSE(gui->IsDeathMessageShown()) << "the death box stays over the title menu";
    EXPECT_EQ(gui->m_nDeathMessagesShown, shown);
    EXPECT_EQ(App()->m_bSlowGame, 0);
    EXPECT_EQ(gui->GetQVGuiStatus(), 2);
    CClientQelAppInternal::UninstallGuiHostCalls();
}

// A summary the in-game GUI holds (here only its sounds, which show without
// the box) shows after a quarter second of frames each shorter than a
// quarter second; long frames do not count down, and a conversation or an
// input class other than play holds it back.
TEST_F(ClientFrame, StatusSummaryWaitsForAQuarterSecondOfShortFrames) {
    EnsureGui();
    CGuiInGame* gui = App()->m_pInGameGui;
    // The GUI's own start makes the panel; this one is the test's to delete.
    const auto summary = std::make_unique<CQVGuiStatusSummary>(App()->m_pGuiManager);
    gui->m_pStatusSummary = summary.get();
    struct Detach {
        CGuiInGame* gui;
        ~Detach() { gui->m_pStatusSummary = nullptr; }
    } detach{gui};
    struct Case {
        double frame;
        int frames;
        int inputClass;
        int dialog;
        int shown;
    };
    const Case cases[] = {
        {0.1, 3, 0, 0, 0}, {0.1, 4, 0, 0, 1}, {0.3, 10, 0, 0, 0}, {0.1, 10, 2, 0, 0}, {0.1, 10, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " s x" << c.frames << ", input class " << c.inputClass
                                        << ", dialog " << c.dialog);
        gui->m_nStatusSummariesShown = 0;
        App()->m_fStatusSummaryDelay = 0.0f;
        App()->m_bAreaNotReady = 0;
        App()->m_nInputClass = c.inputClass;
        gui->SetGlobalDialogState(c.dialog);
        gui->m_pStatusSummary->m_cStatus.m_nFlags |= CStatusSummary::FLAG_SOUND_PENDING;
        for (int i = 0; i < c.frames; ++i)
            Frame(c.frame);
        EXPECT_EQ(gui->m_nStatusSummariesShown, c.shown);
        EXPECT_EQ(gui->GetPendingStatusSummary(), c.shown ? 0 : 1) << "showing clears the record";
    }
    gui->SetGlobalDialogState(0);
    App()->m_nInputClass = 0;
    gui->m_pStatusSummary->m_cStatus.m_nFlags = 0;
    Frame(0.1);
    EXPECT_EQ(App()->m_fStatusSummaryDelay, 0.0f) << "nothing pending, no wait";
}

// A pause toggle asked for while the party moves to another area is dropped.
TEST_F(ClientFrame, PauseToggleDroppedDuringAreaTransition) {
    ASSERT_NE(App()->m_pModule = new CQVCModule(), nullptr);
    CQVCArea* area = new CQVCArea();
    App()->m_pModule->m_pArea = area;
    auto server = std::make_unique<CQVSArea>();
    server->m_bTransPending = 1;
    area->AttachmentFromServerArea(server.get());
    App()->SetPausedByCombat(1, 4, 0);
    Frame(0.1);
    EXPECT_EQ(m_pServer->m_nToggles, 0);
    EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 0) << "cleared in every case";
    server->m_bTransPending = 0;
    App()->SetPausedByCombat(1, 4, 0);
    Frame(0.1);
    EXPECT_EQ(m_pServer->m_nToggles, 1);
    area->DetachFromServerArea();
}

// Slow game: the world, pause and animation timers run at a quarter of
// real time on both halves; the level-one timer keeps real time.
TEST_F(ClientFrame, SlowGameLeavesTheLevelOneTimerUnscaled) {
    App()->m_bAreaNotReady = 0;
    m_cClient.SetGuiGameSlow(1);
    Frame(0.1);
    Frame(1.0);
    EXPECT_EQ(World()->GetSnapshotTimeDifference(), 250000u);
    EXPECT_EQ(LevelOne()->GetSnapshotTimeDifference(), 1000000u);
    EXPECT_EQ(App()->m_pAnimationTimer->m_nSnapshotScale, 25);
    EXPECT_EQ(App()->m_nGameSpeedPercent, 25);
    m_cClient.SetGuiGameSlow(0);
    Frame(0.1);
    EXPECT_EQ(World()->m_nSnapshotScale, 100);
}

// A panel that notes the frame time the renderer reads while it is drawn.
class FrameTimePanel : public CQVGuiPanel {
public:
    explicit FrameTimePanel(CQVGuiManager* manager) : CQVGuiPanel(manager) {}
    void Draw(float dt) override {
        drawnFrameTime = DeltaT;
        CQVGuiPanel::Draw(dt);
    }
    float drawnFrameTime = -1.0f;
};

// While the game is paused the world's frame time is 0, but the GUI is
// drawn on the pause timer's time (its scenes and posted strings move on);
// after the draw the frame time is the world's again.
TEST_F(ClientFrame, GuiDrawnOnThePauseTimersTime) {
    EnsureGui();
    App()->m_bAreaNotReady = 0;
    FrameTimePanel panel(App()->m_pGuiManager);
    App()->m_pGuiManager->AddPanel(&panel, 0, 0);
    const struct {
        int paused;
        float world;
    } cases[] = {{0, 0.5f}, {1, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paused);
        App()->SetPauseState(1, c.paused, nullptr);
        Frame(0.1);
        Frame(0.5);
        EXPECT_NEAR(panel.drawnFrameTime, 0.5f, 1e-4f);
        EXPECT_NEAR(DeltaT, c.world, 1e-4f);
    }
    App()->SetPauseState(1, 0, nullptr);
    App()->m_pGuiManager->RemovePanel(&panel);
}

class ClientLookups : public qeltest::ResManTest, public ClientFrameWorld {
protected:
    CClientQelApp& Client() { return m_cClient; }
};

// Typed lookups answer only for their own kind; names come from the
// object, the talk table or the player records.
TEST_F(ClientLookups, LookupsByKindAndNames) {
    qeltest::TlkFile talk;
    talk.entries.resize(1422);
    talk.entries[1421] = qeltest::TlkEntry("Trigger");
    Write("dialog.tlk", qeltest::WriteTlk(talk));
    CTlkTable table;
    ASSERT_EQ(table.AddFile(CQelString("HD0:dialog"), 0), 1);
    // The server started by another fixture may have made the global table.
    CTlkTable* previousTable = g_pTlkTable;
    g_pTlkTable = &table;

    CQVCCreature* creature = new CQVCCreature();
    const uint64_t creatureId = Enter(creature, 7);
    EXPECT_EQ(creatureId, 0x80000007u);
    const uint64_t triggerId = Enter(new NamedTwin(7, ""), 8);
    const uint64_t doorId = Enter(new NamedTwin(10, "Gate"), 9);
    EXPECT_EQ(Client().GetItemByGameObjectID(creatureId), nullptr);
    EXPECT_EQ(Client().GetCreatureByGameObjectID(creatureId), creature);
    EXPECT_EQ(Client().GetCreatureByGameObjectID(0x80000055u), nullptr);
    EXPECT_EQ(Client().GetDoorByGameObjectID(creatureId), nullptr);

    struct Case {
        uint64_t id;
        int result;
        const char* name;
    };
    auto* player = new CQVCPlayer();
    player->m_oidCharacterCreature = 0x80000077u;
    player->m_sCharacterName = "Ada";
    Client().AddPlayer(player);
    const Case cases[] = {
        {triggerId, 1, "Trigger"}, {doorId, 1, "Gate"}, {0x80000077u, 1, "Ada"}, {0x80000078u, 0, ""}};
    for (const Case& c : cases) {
        CQelString name("stale");
        EXPECT_EQ(Client().GetObjectName(c.id, name), c.result) << c.name;
        EXPECT_STREQ(name.CStr(), c.name);
    }
    EXPECT_EQ(ServerToClientObjectId(kNone), kNone);
    EXPECT_EQ(ServerToClientObjectId(5), 0x80000005u);
    g_pTlkTable = previousTable;
}

// The player creature is cached until it is destroyed; before it is set
// the server's player creature in client form counts.
TEST_F(ClientLookups, PlayerCreatureCacheAndServerFallback) {
    CQVCCreature* creature = new CQVCCreature();
    const uint64_t id = Enter(creature, 3);
    EXPECT_EQ(Client().IsPlayerCreature(creature), 0);
    Client().SetPlayerCreature(id);
    EXPECT_EQ(Client().GetPlayerCreature(), creature);
    EXPECT_EQ(Client().IsPlayerCreature(creature), 1);
    EXPECT_EQ(Client().IsPlayerCreature(nullptr), 0);
    Client().ClearCachedCreatures(creature);
    App()->m_pGameObjectArray->DeleteObject(id, creature);
    delete creature;
    EXPECT_EQ(Client().GetPlayerCreature(), nullptr) << "looked up again";
}

// The player creature a mini-game took out of the scene is not put back by
// a creature update; any other creature is, and so is that one once the
// mini-game's module is gone.
TEST_F(ClientLookups, TheCreatureTakenOutForAMiniGameStaysOutOfTheScene) {
    constexpr uint64_t kPlayer = 0x80000041u;
    constexpr uint64_t kOther = 0x80000042u;
    Client().CreateModule();
    // As the frame that shows a mini-game's area leaves it.
    App()->m_oidDetachedPlayerCreature = kPlayer;
    EXPECT_EQ(Client().ReattachCreatureToScene(kPlayer), 0);
    EXPECT_EQ(Client().ReattachCreatureToScene(kOther), 1);
    Client().UnloadModule();
    EXPECT_EQ(Client().ReattachCreatureToScene(kPlayer), 1);
}

// Unloading lowers both pause levels, empties the table and resets the
// auto-pause state.
TEST_F(ClientLookups, UnloadModuleResetsPauseTableAndAutoPause) {
    const uint64_t id = Enter(new NamedTwin(5, "a"), 4);
    Client().CreateModule();
    Client().SetPlayerCreature(id);
    App()->SetPauseState(1, 1, ClientFrameList({id}));
    App()->SetPauseState(2, 1, nullptr);
    App()->m_fEnemyAutoPauseDelay = 3.0f;
    App()->m_fPendingAutoPauseCountdown = 0.5f;
    App()->m_nPendingAutoPauseReason = 7;
    App()->m_nAutoPaused = 1;
    App()->m_bCombatMode = 1;
    App()->m_bAreaNotReady = 0;
    Client().UnloadModule();
    EXPECT_EQ(App()->GetPauseState(3), 0);
    EXPECT_EQ(App()->m_pWorldTimer->m_bPaused, 0);
    EXPECT_EQ(Client().GetModule(), nullptr);
    EXPECT_EQ(Client().GetPlayerCreatureId(), kNone);
    CGameObject* found = nullptr;
    ASSERT_NE(App()->m_pGameObjectArray, nullptr);
    EXPECT_NE(App()->m_pGameObjectArray->GetGameObject(id, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(App()->m_bAreaNotReady, 1);
    EXPECT_EQ(App()->m_fEnemyAutoPauseDelay, 0.0f);
    EXPECT_EQ(App()->m_fPendingAutoPauseCountdown, 0.0f);
    EXPECT_EQ(App()->m_nPendingAutoPauseReason, 255);
    EXPECT_EQ(App()->GetAutoPaused(), 0);
    EXPECT_EQ(App()->m_bCombatMode, 0);
}

// A module made while another is current replaces it; a new game only
// starts for a module name that is a resource name, and a server that
// comes up without its story globals is destroyed again.
TEST_F(ClientLookups, CreateModuleReplacesAndNewGameChecksTheName) {
    CQVCModule* first = Client().CreateModule();
    CQVCModule* second = Client().CreateModule();
    EXPECT_EQ(Client().GetModule(), second);
    EXPECT_NE(first, nullptr);
    const CClientShellServices saved = g_cClientShellServices;
    int created = 0;
    static int* s_pCreated = nullptr;
    s_pCreated = &created;
    g_cClientShellServices.CreateServer = [] { return ++*s_pCreated; };
    for (const char* bad : {"", "demo\nControl.Say x", "Demo Module", "../demo", "a_name_longer_than16"})
        EXPECT_EQ(Client().StartNewGame(CQelString(bad)), 0) << bad;
    EXPECT_EQ(created, 0);
    static int destroyed = 0;
    g_cClientShellServices.DestroyServer = [] { ++destroyed; };
    EXPECT_EQ(Client().StartNewGame(CQelString("demo")), 0) << "no server object to seed";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(destroyed, 2) << "the game in play's server, then the new one";
    EXPECT_EQ(Client().GetPlayerCharacterSet(), 0);
    g_cClientShellServices = saved;
}

}  // namespace
