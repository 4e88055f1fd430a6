// The in-game GUI owner over a started client: its panel set, the screen
// set of the top menu, refusals, histories, status events, pauses and the
// saved state, and the shared message box on the demo data's layouts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "PVXRuntime.h"
#include "CGuiInGame.h"
#include "CClientShellServices.h"
#include "CQVCommandClientServices.h"
#include "CQVGuiControllerLossBox.h"
#include "CQVGuiExamine.h"
#include "CQVGuiFade.h"
#include "CQVGuiInGameGalaxyMap.h"
#include "CQVGuiInGameSoloModeQuery.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiInGamePause.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiStatusSummary.h"
#include "CQVGuiTutorialBox.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CStatusSummary.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GffWriter.h"
#include "GuiRecordingLayer.h"
#include "InGameGuiHooks.h"
#include "LayoutWriter.h"

namespace {

using clientframetest::ClientFrameWorld;

class InGameGuiPanels : public ::testing::Test {
protected:
    void SetUp() override {
        for (const demodata::DemoGuiLayout& layout : demodata::DemoGuiLayouts())
            ASSERT_TRUE(source.Put(layout.name, layout.write()));
        world = std::make_unique<ClientFrameWorld>();
        world->EnsureGui();
        Man()->SetSize(800, 600);
        // The client's initialisation, then a module's start.
        Gui()->InitializeGlobal();
        ASSERT_EQ(Gui()->Initialize(), 1);
    }
    void TearDown() override { world.reset(); }

    CClientQelAppInternal* App() { return world->App(); }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVGuiManager* Man() { return App()->m_pGuiManager; }
    int Listed(const CQVGuiPanel* panel) { return Man()->PanelExists(panel); }
    int Toggles() { return world->m_pServer->m_nToggles; }

    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    std::unique_ptr<ClientFrameWorld> world;
};

TEST_F(InGameGuiPanels, TheScreenSetOpensSwitchesAndCloses) {
    CGuiInGame* gui = Gui();
    gui->SetQVGuiStatus(1, 0);
    ASSERT_TRUE(Listed(gui->m_pHud));
    // Any index outside 0 to 7 reopens the last screen.
    gui->m_nCurrentScreen = 5;
    EXPECT_EQ(gui->ShowQVInGameGui(8), 1);
    EXPECT_EQ(gui->m_nCurrentScreen, 5);
    EXPECT_TRUE(Listed(gui->m_pTopMenu));
    EXPECT_TRUE(Listed(gui->m_apScreens[5]));
    EXPECT_FALSE(Listed(gui->m_pHud));
    EXPECT_EQ(gui->GetQVGuiStatus(), 3);
    EXPECT_EQ(gui->m_pTopMenu->GetActiveControl(), &gui->m_pTopMenu->m_aButtons[5]);
    EXPECT_EQ(Toggles(), 1);
    EXPECT_EQ(Man()->m_nLastGuiSound, 4);

    struct Step {
        int op;  // 0 next, 1 prev, 2 switch
        int arg;
        int from;
        int to;
    };
    const Step steps[] = {{0, 0, 7, 0}, {1, 0, 0, 7}, {2, 7, 7, 7}, {2, 9, 7, 7}, {2, 3, 7, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.op * 100 + s.from);
        gui->m_nCurrentScreen = s.from;
        Man()->RemovePanel(gui->m_apScreens[3]);
        s.op == 0 ? gui->NextQVInGameGui() : s.op == 1 ? gui->PrevQVInGameGui() : gui->SwitchToQVInGameGui(s.arg);
        EXPECT_EQ(gui->m_nCurrentScreen, s.to);
        EXPECT_TRUE(Listed(gui->m_apScreens[s.to]));
        if (s.to != s.from) {
            EXPECT_FALSE(Listed(gui->m_apScreens[s.from]));
        }
    }
    EXPECT_EQ(Toggles(), 1) << "switching sends no pause toggle";

    // A modal box keeps the set open.
    Man()->AddPanel(gui->m_pMessageBox, CQVGuiManager::kAddModal, 0);
    EXPECT_EQ(gui->HideQVInGameGui(0), 0);
    EXPECT_TRUE(Listed(gui->m_pTopMenu));
    Man()->PopModalPanel();
    Man()->RemovePanel(gui->m_pMessageBox);
    EXPECT_EQ(gui->HideQVInGameGui(0), 1);
    EXPECT_FALSE(Listed(gui->m_pTopMenu));
    EXPECT_FALSE(Listed(gui->m_apScreens[3]));
    EXPECT_TRUE(Listed(gui->m_pHud));
    EXPECT_EQ(gui->m_bInGameScreen, 0);
    EXPECT_EQ(Toggles(), 2) << "closing undoes the opening's toggle";
    EXPECT_EQ(Man()->m_nLastGuiSound, 5);
    // While closed, Next only moves the index.
    gui->NextQVInGameGui();
    EXPECT_EQ(gui->m_nCurrentScreen, 4);
    EXPECT_FALSE(Listed(gui->m_apScreens[4]));
}

TEST_F(InGameGuiPanels, TheHudStatusTable) {
    struct Row {
        int before, type, after, hudShown;
    };
    const Row rows[] = {{3, 1, 3, 0}, {2, 1, 1, 1}, {1, 2, 2, 0}, {2, 3, 2, 0}, {1, 3, 3, 0},
                        {2, 4, 2, 0}, {3, 4, 1, 1}, {1, 9, 1, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before * 10 + r.type);
        Gui()->m_nQVGuiStatus = r.before;
        Man()->RemovePanel(Gui()->m_pHud);
        Gui()->SetQVGuiStatus(r.type, 1);
        EXPECT_EQ(Gui()->GetQVGuiStatus(), r.after);
        if (r.hudShown >= 0) {
            EXPECT_EQ(Listed(Gui()->m_pHud), r.hudShown);
        }
    }
}

TEST_F(InGameGuiPanels, RefusalsAndTheNoClickWindow) {
    CGuiInGame* gui = Gui();
    gui->ShowQVInGameGui(1);
    gui->ShowStoreGui(0x10, 0x11);
    gui->ShowGalaxyMapGui(2);
    EXPECT_FALSE(gui->IsStorePanelShown()) << "the screen set is open";
    EXPECT_FALSE(Listed(gui->m_pGalaxyMap));
    gui->HideQVInGameGui(0);
    gui->SetGlobalDialogState(1);
    gui->ShowStoreGui(0x10, 0x11);
    gui->ShowGalaxyMapGui(2);
    EXPECT_FALSE(gui->IsStorePanelShown()) << "a conversation runs";
    EXPECT_FALSE(Listed(gui->m_pGalaxyMap));
    gui->SetGlobalDialogState(0);
    gui->ShowStoreGui(0x10, 0x11);
    EXPECT_TRUE(gui->IsStorePanelShown());
    gui->HideStoreGui();
    EXPECT_FALSE(gui->IsStorePanelShown());

    // Without a player creature in a party the solo query is refused aloud.
    Man()->m_nLastGuiSound = -1;
    gui->ShowSoloModeQuery(0);
    EXPECT_EQ(Man()->m_nLastGuiSound, 2);
    EXPECT_FALSE(Listed(gui->m_pSoloModeQuery));

    // The no-click window runs on world time.
    gui->MarkNoClickEvent(500);
    EXPECT_EQ(gui->GetCanClick(), 0);
    world->Frame(0.25);
    EXPECT_EQ(gui->GetCanClick(), 0);
    world->Frame(0.3);
    EXPECT_EQ(gui->GetCanClick(), 1);
}

// A new set after ShutDown; the pop-ups survive; shown on-demand screens go
// with the set (LeakSanitizer checks that nothing stays behind).
TEST_F(InGameGuiPanels, ShutDownAndInitializeBuildAFreshSet) {
    CGuiInGame* gui = Gui();
    CQVGuiMessageBox* box = gui->m_pMessageBox;
    gui->ShowUpgradeScreen(0x7F000000, 0x7F000000, 0, 0, CQelString(""));
    gui->ShowDemoScreen(CQelString("demo"), 1, 2, 3, 4);
    ASSERT_NE(gui->m_pUpgradeScreen, nullptr);
    ASSERT_NE(gui->m_pDemoScreen, nullptr);
    gui->ShutDown();
    EXPECT_EQ(gui->m_pUpgradeScreen, nullptr);
    EXPECT_EQ(gui->m_pDemoScreen, nullptr);
    EXPECT_EQ(gui->m_pTopMenu, nullptr);
    EXPECT_EQ(Man()->GetPanelCount(), 0);
    EXPECT_EQ(gui->m_pMessageBox, box);
    ASSERT_EQ(gui->Initialize(), 1);
    EXPECT_NE(gui->m_pTopMenu, nullptr);
    for (CQVGuiPanel* screen : gui->m_apScreens)
        EXPECT_NE(screen, nullptr);
    EXPECT_EQ(gui->m_pMessageBox, box);
    // And the upgrade screen can show again.
    gui->ShowUpgradeScreen(0x7F000000, 0x7F000000, 0, 0, CQelString(""));
    EXPECT_NE(gui->m_pUpgradeScreen, nullptr);
}

TEST_F(InGameGuiPanels, HistoriesKeepTheNewest64Lines) {
    CGuiInGame* gui = Gui();
    for (int i = 1; i <= 65; ++i)
        gui->AppendToMsgBuffer(CQelString(std::to_string(i).c_str()), 7, 1);
    gui->AppendToMsgBuffer(CQelString(""), 7, 1);
    ASSERT_EQ(gui->GetMessageBufferSize(), 64u);
    EXPECT_STREQ(gui->GetMessageBuffer()[0].m_sText.CStr(), "2");
    EXPECT_STREQ(gui->GetMessageBuffer()[63].m_sText.CStr(), "65");
    // A speaker the client does not know stores nothing.
    gui->AppendToDialogBuffer(CQelString("hello"), uint64_t{0x80001234});
    EXPECT_EQ(gui->GetDialogBufferSize(), 0u);
    gui->AppendToDialogBuffer(CQelString("hello"), CQelString("Guard"));
    EXPECT_STREQ(gui->GetDialogBuffer()[0].m_sSpeaker.CStr(), "Guard");
}

TEST_F(InGameGuiPanels, StatusEvents) {
    CGuiInGame* gui = Gui();
    CStatusSummary& record = gui->m_pStatusSummary->m_cStatus;
    gui->SuppressStatusSummary(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record.m_nFlags & CStatusSummary::FLAG_ITEM_RECEIVED, 0) << i;
        gui->UpdateStatus(7, 0);
    }
    EXPECT_NE(record.m_nFlags & CStatusSummary::FLAG_ITEM_RECEIVED, 0);
    record = CStatusSummary();
    gui->UpdateStatus(2, 0);
    gui->UpdateStatus(6, 5);
    EXPECT_EQ(record.m_nFlags, 0);
    gui->UpdateStatus(9, 3);
    EXPECT_EQ(record.m_nValues[CQVGuiStatusSummary::INFGAIN], 8);
    EXPECT_NE(record.m_nFlags & CStatusSummary::FLAG_DISPLAY_PENDING, 0);
    EXPECT_EQ(gui->GetPendingStatusSummary(), 1);

    // A record set before the panel exists is copied in at Initialize.
    gui->ShutDown();
    CStatusSummary saved;
    saved.m_nValues[CQVGuiStatusSummary::XP] = 250;
    saved.m_nFlags = CStatusSummary::FLAG_JOURNAL;
    gui->SetStatusSummary(saved);
    gui->Initialize();
    CStatusSummary out;
    gui->GetStatusSummary(&out);
    EXPECT_EQ(out.m_nValues[CQVGuiStatusSummary::XP], 250);
    EXPECT_EQ(out.m_nFlags, CStatusSummary::FLAG_JOURNAL);
}

// Every pause shows the indicator, whatever its reason; a screen that
// paused the game while it was up lifts that pause as it closes, and the
// indicator does not come up on the way.
TEST_F(InGameGuiPanels, EveryPauseShowsTheIndicator) {
    CGuiInGame* gui = Gui();
    gui->SetQVGuiStatus(1, 0);
    for (int reason = 0; reason <= 13; ++reason) {
        gui->SetPaused(0, 0);
        world->Frame(0.02);
        ASSERT_FALSE(Listed(gui->m_pPausePanel)) << reason;
        gui->SetPaused(1, static_cast<uint8_t>(reason));
        EXPECT_TRUE(Listed(gui->m_pPausePanel)) << reason;
        EXPECT_EQ(gui->m_bPauseWanted, 1) << reason;
    }
    gui->SetPaused(0, 0);
    world->Frame(0.02);

    gui->ShowGalaxyMapGui(0);
    world->Frame(0.02);
    ASSERT_TRUE(Listed(gui->m_pGalaxyMap));
    ASSERT_TRUE(App()->GetPausedByCombat());
    EXPECT_FALSE(Listed(gui->m_pPausePanel)) << "the screen covers the game";
    gui->HideGalaxyMapGui();
    EXPECT_FALSE(Listed(gui->m_pPausePanel)) << "the pause the screen raised is being lifted";
    world->Frame(0.02);
    EXPECT_FALSE(App()->GetPausedByCombat());
    EXPECT_FALSE(Listed(gui->m_pPausePanel));
}

TEST_F(InGameGuiPanels, PausesFadesAndTutorialWindows) {
    CGuiInGame* gui = Gui();
    gui->SetQVGuiStatus(1, 0);
    gui->SetPaused(1, 4);
    EXPECT_TRUE(Listed(gui->m_pPausePanel));
    EXPECT_TRUE(gui->m_pPausePanel->m_cPressLabel.IsVisible()) << "reason 4: paused, press to resume";
    // Reason 2 (the tutorial box's) keeps the indicator, naming its reason.
    gui->SetPaused(1, 2);
    EXPECT_EQ(gui->m_bPauseWanted, 1);
    EXPECT_TRUE(Listed(gui->m_pPausePanel));
    gui->SetPaused(0, 0);
    world->Frame(0.02);
    EXPECT_FALSE(Listed(gui->m_pPausePanel));

    // Paused under the screens: the indicator waits for the close.
    gui->SetPaused(0, 0);
    gui->ShowQVInGameGui(0);
    gui->SetPaused(1, 1);
    EXPECT_EQ(gui->m_bPauseWanted, 1);
    EXPECT_FALSE(Listed(gui->m_pPausePanel));
    const int toggles = Toggles();
    gui->HideQVInGameGui(0);
    EXPECT_TRUE(Listed(gui->m_pPausePanel));
    EXPECT_EQ(Toggles(), toggles) << "the player's pause is not toggled again";

    // No fade under the fade lock or during a demo screen.
    gui->m_bFadeUntilScript = 1;
    gui->StartGlobalFade(0, 0.0f, 1.0f, Vector(0, 0, 0));
    EXPECT_FALSE(Listed(gui->m_pFade));
    EXPECT_EQ(gui->StopGlobalFade(), 0);
    gui->m_bFadeUntilScript = 0;
    gui->ShowDemoScreen(CQelString("demo"), 0, 0, 0, 0);
    gui->StartGlobalFade(0, 0.0f, 1.0f, Vector(0, 0, 0));
    EXPECT_FALSE(Listed(gui->m_pFade));
    gui->HideDemoScreen();
    gui->StartGlobalFade(0, 0.0f, 1.0f, Vector(0, 0, 0));
    EXPECT_TRUE(Listed(gui->m_pFade));
    EXPECT_EQ(gui->IsGlobalFading(), 1);
    EXPECT_EQ(gui->StopGlobalFade(), 1);

    // A row the "tutorial" table lacks (it has none here) shows no box and
    // leaves the row free to show once the table has it.
    App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS, 1);
    EXPECT_EQ(gui->TutorialReasonWillShowWindow(9), 0);
    EXPECT_EQ(gui->ShowTutorialWindow(9, 0x7F000000, 0x7F000000, 0), 0);
    EXPECT_FALSE(Listed(gui->m_pTutorialBox));
    EXPECT_EQ(gui->m_aTutorialWindowsShown[1], 0x00);

    // The controller-loss pause holds the combat pause until accepted.
    world->m_pServer->m_nPause = 0;
    gui->EnterControllerPauseState();
    world->Frame(0.02);
    EXPECT_TRUE(Listed(gui->m_pControllerLossBox));
    EXPECT_EQ(App()->GetPausedByCombat(), 1);
    EXPECT_EQ(gui->GetControllerPauseState(), 0) << "entered by hand, not by a lost device";
    gui->m_bControllerPauseActive = 1;
    gui->m_pControllerLossBox->HandleInputEvent(502, 1);
    world->Frame(0.02);
    EXPECT_EQ(App()->GetPausedByCombat(), 0);
    EXPECT_EQ(gui->GetControllerPauseState(), 0);
    // The unpauseable count starts at 1 and never goes below 0.
    EXPECT_EQ(gui->SetGlobalUnpauseableState(0), 0);
    EXPECT_EQ(gui->SetGlobalUnpauseableState(0), 0);
    EXPECT_EQ(gui->SetGlobalUnpauseableState(1), 1);
}

// Saved through the party table's own fields and read back into a fresh
// GUI; a reload still keeps only 64 lines, and a bad screen index is not
// taken.
TEST_F(InGameGuiPanels, SaveRoundTripThroughThePartyTable) {
    CGuiInGame* gui = Gui();
    for (int i = 0; i < 64; ++i)
        gui->AppendToMsgBuffer(CQelString(("fb" + std::to_string(i)).c_str()), 0x20 + i, i == 3 ? 1 : 0);
    gui->AppendToCombatBuffer(CQelString("hit"), 5, 1);
    gui->AppendToDialogBuffer(CQelString("line"), CQelString("Guard"));
    gui->m_aTutorialWindowsShown[32] = 0x80;
    gui->m_aTutorialWindowsShown[0] = 0x01;
    gui->m_nCurrentScreen = 6;
    CQVPartyTable table;
    const std::string bytes =
        qeltest::WriteGffBytes("PT  ", [&](CResGFF& gff, CResStruct& top) { table.WriteTableInfo(&gff, &top); });
    ASSERT_FALSE(bytes.empty());
    ASSERT_NE(bytes.find("PT_COM_MSG_COOR"), std::string::npos);

    CGuiInGame fresh(nullptr);
    fresh.AppendToMsgBuffer(CQelString("old"), 0, 0);
    InstallInGameGuiHooks(nullptr, &fresh);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.LoadGFFFromMemory("PT  ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    gff.GetTopLevelStruct(&top);
    table.ReadTableInfo(&gff, &top);
    RemoveInGameGuiHooks(nullptr);
    InstallInGameGuiHooks(App());

    ASSERT_EQ(fresh.GetMessageBufferSize(), 64u);
    EXPECT_STREQ(fresh.GetMessageBuffer()[0].m_sText.CStr(), "fb0") << "the old line made room";
    EXPECT_EQ(fresh.GetMessageBuffer()[3].m_nColour, 1);
    EXPECT_EQ(fresh.GetMessageBuffer()[5].m_nType, 0x25u);
    ASSERT_EQ(fresh.GetCombatBufferSize(), 1u);
    EXPECT_EQ(fresh.GetCombatBuffer()[0].m_nColour, 1);
    ASSERT_EQ(fresh.GetDialogBufferSize(), 1u);
    EXPECT_STREQ(fresh.GetDialogBuffer()[0].m_sSpeaker.CStr(), "Guard");
    EXPECT_EQ(fresh.m_aTutorialWindowsShown[32], 0x80);
    EXPECT_EQ(fresh.m_aTutorialWindowsShown[0], 0x01);
    EXPECT_EQ(fresh.m_nCurrentScreen, 6);
    g_cQVPartyTableServices.SetLastGuiPanel(99);
    EXPECT_EQ(gui->m_nCurrentScreen, 6) << "an index outside the screens is not taken";
}

// ---- The shared message box on the demo layout ----

TEST_F(InGameGuiPanels, MessageBoxCloseRules) {
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    struct Result {
        int calls = 0;
        int ok = -1;
    } result;
    auto callback = [](void* target, CQVGuiControl* control) {
        auto* r = static_cast<Result*>(target);
        ++r->calls;
        r->ok = static_cast<CQVGuiMessageBox*>(control->GetParentPanel())->m_bAccepted;
    };
    // A notice: back (40) counts as OK.
    box->SetAllowCancel(0);
    box->SetMessage(CQelString("Notice"));
    box->SetCallback(callback, &result);
    Man()->AddPanel(box, CQVGuiManager::kAddModal, 1);
    box->HandleInputEvent(40, 1);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.ok, 1);
    EXPECT_EQ(Man()->GetTopModalPanel(), nullptr);
    world->Frame(0.02);
    EXPECT_FALSE(Listed(box));

    // A question closed with Cancel: the next caller finds 1580 and 1581.
    result = Result();
    box->SetAllowCancel(1);
    box->SetMessage(CQelString("Question?"));
    box->SetOkButtonMessage(100);
    box->SetCancelButtonMessage(101);
    box->SetCallback(callback, &result);
    Man()->AddPanel(box, CQVGuiManager::kAddModal, 1);
    box->HandleInputEvent(503, 1);
    EXPECT_EQ(result.ok, 0);
    EXPECT_EQ(box->m_cOkButton.m_cText.m_cParams.m_nStrRef, 1580u);
    EXPECT_EQ(box->m_cCancelButton.m_cText.m_cParams.m_nStrRef, 1581u);
    EXPECT_EQ(box->GetAllowCancel(), 1);

    // A notice's hidden Cancel reached with a move down still answers an
    // accept: it sends the cancel code, which a notice takes as OK.
    result = Result();
    box->SetAllowCancel(0);
    box->SetMessage(CQelString("Notice"));
    box->SetCallback(callback, &result);
    Man()->AddPanel(box, CQVGuiManager::kAddModal, 1);
    Man()->HandleInputEvent(CQVGuiControl::kEventDown, 1);
    ASSERT_EQ(box->GetActiveControl(), &box->m_cCancelButton);
    Man()->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.ok, 1);
    EXPECT_EQ(Man()->GetTopModalPanel(), nullptr);
}

// A box opened by an accept press (here the OK of another box) stays up
// through that key's release and closes on the next press.
TEST_F(InGameGuiPanels, MessageBoxOpenedByAPressWaitsForTheNextPress) {
    struct Chain {
        CQVGuiManager* man;
        CQVGuiMessageBox* next;
        int closes = 0;
    } chain{Man(), Gui()->m_pMessageBox};
    auto openNext = [](void* target, CQVGuiControl*) {
        auto* c = static_cast<Chain*>(target);
        c->next->SetAllowCancel(0);
        c->next->SetMessage(CQelString("Second"));
        c->next->SetCallback([](void* t, CQVGuiControl*) { ++static_cast<Chain*>(t)->closes; }, c);
        c->man->AddPanel(c->next, CQVGuiManager::kAddModal, 1);
    };
    CQVGuiMessageBox* first = Gui()->m_pDatapadBox;
    first->SetAllowCancel(0);
    first->SetMessage(CQelString("First"));
    first->SetCallback(openNext, &chain);
    Man()->AddPanel(first, CQVGuiManager::kAddModal, 1);
    Man()->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    ASSERT_EQ(Man()->GetTopModalPanel(), chain.next);
    Man()->HandleInputEvent(CQVGuiControl::kEventAccept, 0);
    EXPECT_EQ(Man()->GetTopModalPanel(), chain.next) << "the release closes nothing";
    EXPECT_EQ(chain.closes, 0);
    Man()->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(Man()->GetTopModalPanel(), nullptr);
    EXPECT_EQ(chain.closes, 1);
    EXPECT_EQ(chain.next->m_bAccepted, 1);
    world->Frame(0.02);
    EXPECT_FALSE(Listed(first));
    EXPECT_FALSE(Listed(chain.next));
}

TEST_F(InGameGuiPanels, MessageBoxMovesTheMouseToCancelAndBack) {
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    Man()->m_nMouseX = 17;
    Man()->m_nMouseY = 23;
    // The test environment forbids moving the pointer; this test allows it.
    const bool dontMove = gDontMoveCursor_Mac;
    gDontMoveCursor_Mac = false;
    ASSERT_FALSE(IsJoystickConnected());
    box->SetAllowCancel(1);
    box->SetMessage(CQelString("Question?"));
    Man()->AddPanel(box, CQVGuiManager::kAddModal, 1);
    const CQVGuiExtent& cancel = box->m_cCancelButton.GetExtent();
    EXPECT_EQ(Man()->m_nMouseX, box->GetExtent().m_nLeft + cancel.m_nLeft + cancel.m_nWidth / 2);
    EXPECT_EQ(Man()->m_nMouseY, box->GetExtent().m_nTop + cancel.m_nTop + cancel.m_nHeight / 2);
    box->HandleInputEvent(502, 1);
    world->Frame(0.02);
    EXPECT_EQ(Man()->m_nMouseX, 17);
    EXPECT_EQ(Man()->m_nMouseY, 23);
    // With the setting on the pointer stays.
    gDontMoveCursor_Mac = true;
    Man()->AddPanel(box, CQVGuiManager::kAddModal, 1);
    EXPECT_EQ(Man()->m_nMouseX, 17);
    box->HandleInputEvent(502, 1);
    gDontMoveCursor_Mac = dontMove;
}

TEST_F(InGameGuiPanels, MessageBoxGrowsWithItsText) {
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    box->SetAllowCancel(0);
    box->SetMessage(CQelString("Short."));
    const CQVGuiExtent small = box->GetExtent();
    EXPECT_EQ(small.m_nWidth, 400);
    EXPECT_LT(small.m_nHeight, 161);
    // Seven lines: the height grows first, the width stays.
    std::string medium;
    for (int i = 0; i < 40; ++i)
        medium += "word ";
    box->SetMessage(CQelString(medium.c_str()));
    EXPECT_EQ(box->GetExtent().m_nWidth, 400);
    EXPECT_GE(box->GetExtent().m_nHeight, 161);
    EXPECT_FALSE(box->m_cMessageList.IsOversized());
    // Far too long: the largest box and the scroll bar.
    std::string huge;
    for (int i = 0; i < 400; ++i)
        huge += "word ";
    box->SetMessage(CQelString(huge.c_str()));
    EXPECT_EQ(box->GetExtent().m_nWidth, CQVGuiMessageBox::kMaxWidth);
    EXPECT_GE(box->GetExtent().m_nHeight, CQVGuiMessageBox::kMaxHeight);
    EXPECT_LT(box->GetExtent().m_nHeight, CQVGuiMessageBox::kMaxHeight + 16);
    EXPECT_TRUE(box->m_cMessageList.IsOversized());
    EXPECT_GT(box->m_cMessageList.m_cScrollBar.GetExtent().m_nWidth, 0);
}

// Without font data the font height reads 0: the fitting still ends.
TEST_F(InGameGuiPanels, MessageBoxFittingEndsWithoutAFont) {
    CQVGuiMessageBox box(Man());
    std::string huge;
    for (int i = 0; i < 400; ++i)
        huge += "word ";
    box.SetMessage(CQelString(huge.c_str()));
    EXPECT_LE(box.m_nFitRounds, 256);
}

// A box whose callback shows the next script message at once: closing the
// first lifts its pause before the callback, so the next keeps its own.
TEST_F(InGameGuiPanels, AScriptMessageBoxReopenedByItsCallbackKeepsItsPause) {
    CQVGuiManager* manager = Man();
    g_cQVCommandClientServices.DisplayMessageBox(5, CResRef());
    world->Frame(0.02);
    ASSERT_EQ(App()->GetPausedByCombat(), 1);
    auto* box = dynamic_cast<CQVGuiMessageBox*>(manager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    static int s_reopened = 0;
    s_reopened = 0;
    box->SetCallback([](void* reopened, CQVGuiControl*) {
        ++*static_cast<int*>(reopened);
        g_cQVCommandClientServices.DisplayMessageBox(6, CResRef());
    }, &s_reopened);
    // OK clicked at its centre.
    const CQVGuiExtent& panel = box->GetExtent();
    const CQVGuiExtent& ok = box->m_cOkButton.GetExtent();
    manager->HandleMouseMove(panel.m_nLeft + ok.m_nLeft + ok.m_nWidth / 2, panel.m_nTop + ok.m_nTop + ok.m_nHeight / 2);
    ASSERT_EQ(manager->GetControlUnderMouse(), &box->m_cOkButton);
    manager->HandleLMouseDown(0);
    manager->HandleLMouseUp();
    world->Frame(0.02);
    EXPECT_EQ(s_reopened, 1);
    EXPECT_EQ(manager->GetTopModalPanel(), box) << "the next message shows";
    EXPECT_EQ(App()->GetPausedByCombat(), 1) << "and the game stays paused under it";
}

// A box shown again by its own callback gives the player's control back
// when the last showing closes: the input class it found at the first
// showing comes back.
TEST_F(InGameGuiPanels, AMessageBoxReopenedByItsCallbackGivesThePlayerControlBackAtTheEnd) {
    CQVGuiManager* manager = Man();
    ASSERT_EQ(App()->GetInputClass(), 0) << "play";
    g_cQVCommandClientServices.DisplayMessageBox(5, CResRef());
    world->Frame(0.02);
    auto* box = dynamic_cast<CQVGuiMessageBox*>(manager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(App()->GetInputClass(), 2) << "the GUI's while the box shows";
    static int s_shown = 0;
    s_shown = 0;
    box->SetCallback([](void* shown, CQVGuiControl*) {
        ++*static_cast<int*>(shown);
        g_cQVCommandClientServices.DisplayMessageBox(6, CResRef());
    }, &s_shown);
    const auto clickOk = [&] {
        const CQVGuiExtent& panel = box->GetExtent();
        const CQVGuiExtent& ok = box->m_cOkButton.GetExtent();
        manager->HandleMouseMove(panel.m_nLeft + ok.m_nLeft + ok.m_nWidth / 2,
                                 panel.m_nTop + ok.m_nTop + ok.m_nHeight / 2);
        ASSERT_EQ(manager->GetControlUnderMouse(), &box->m_cOkButton);
        manager->HandleLMouseDown(0);
        manager->HandleLMouseUp();
        world->Frame(0.02);
    };
    clickOk();
    ASSERT_EQ(s_shown, 1);
    ASSERT_EQ(manager->GetTopModalPanel(), box) << "shown again";
    EXPECT_EQ(App()->GetInputClass(), 2);
    clickOk();
    EXPECT_EQ(manager->GetTopModalPanel(), nullptr) << "closed";
    EXPECT_FALSE(manager->PanelExists(box));
    EXPECT_EQ(App()->GetInputClass(), 0) << "the player's control is back";
}

// A fade does not cover the top menu's screens (nor the galaxy map, the
// messages or the store): while one shows the fade draws nothing, and
// afterwards it draws again.
TEST_F(InGameGuiPanels, TheFadeLeavesTheTopMenuUncovered) {
    App()->InstallGuiHostCalls();
    CGuiInGame* gui = Gui();
    gui->StartGlobalFade(1, 0.0f, 1.0f, Vector(0, 0, 0));
    ASSERT_TRUE(Listed(gui->m_pFade));
    ASSERT_GT(gui->m_pFade->m_fAlpha, 0.0f);
    const struct {
        bool screens;
        bool drawn;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        if (c.screens)
            gui->ShowQVInGameGui(5);
        else
            gui->HideQVInGameGui(0);
        layer.Clear();
        gui->m_pFade->Draw(0.0f);
        EXPECT_EQ(!layer.Only("Viewport").empty(), c.drawn) << "screens shown " << c.screens;
    }
    App()->UninstallGuiHostCalls();
}

// The pause toggles the server had when the end of the game destroyed it.
int s_nTogglesAtDestroy = -1;
ClientFrameWorld* s_pEndingWorld = nullptr;
void (*s_pfnDestroyServer)() = nullptr;

// The end of the game closes an open screen set as its close button would,
// undoing the opening's pause toggle; with no screen open nothing is
// closed and no toggle is sent.
TEST_F(InGameGuiPanels, TheEndOfTheGameClosesAnOpenScreenSetOnly) {
    s_pEndingWorld = world.get();
    s_pfnDestroyServer = g_cClientShellServices.DestroyServer;
    g_cClientShellServices.DestroyServer = [] {
        s_nTogglesAtDestroy = s_pEndingWorld->m_pServer->m_nToggles;
        s_pfnDestroyServer();
    };
    for (const int open : {1, 0}) {
        SCOPED_TRACE(open);
        if (world->m_pServer == nullptr)
            world->m_pServer = new clientframetest::PauseServer();
        if (!Gui()->m_bInitialized) {
            ASSERT_EQ(Gui()->Initialize(), 1);
        }
        Gui()->SetQVGuiStatus(1, 0);
        if (open) {
            ASSERT_EQ(Gui()->ShowQVInGameGui(7), 1);
        }
        const int toggles = Toggles();
        App()->m_bEndGamePending = 1;
        App()->m_fEndGameDelay = 0.0f;
        s_nTogglesAtDestroy = -1;
        world->Frame(0.1);
        ASSERT_EQ(world->m_nServersDestroyed, open ? 1 : 2);
        EXPECT_EQ(s_nTogglesAtDestroy, toggles + (open ? 1 : 0));
    }
    g_cClientShellServices.DestroyServer = s_pfnDestroyServer;
}

}  // namespace
