// The quick menu, the help overlay, the demo screen, the credits and the
// interface rebuilt for a new size over a started client: the pauses they
// set and lift, the input class and what they send.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCMessage.h"
#include "CQVDemoScreen.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiFade.h"
#include "CQVGuiInGameCredits.h"
#include "CQVGuiLayer.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiUpgradeSelection.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"

namespace {

using clientframetest::ClientFrameWorld;

// Takes the place of the client's network layer, so a test can read back what a menu choice would
// have sent to the server.
class PeripheryNet : public CNetLayer {
public:
    int SendMessageToPlayer(uint32_t, uint8_t* data, uint32_t length, uint32_t) override {
        // The copy is made by length rather than up to a zero byte, so binary bytes ahead of a
        // text such as QUICKSAVE do not cut the message short. The buffer stays the caller's.
        sent.emplace_back(reinterpret_cast<char*>(data), length);
        return 1;
    }
    std::vector<std::string> sent;
};

// Starts a client world with its GUI at 800 by 600 and the HUD showing. The tests drive panels
// through HandleInputEvent and then call Frame, because closing a panel and changing the pause are
// requests that take effect during a frame.
class PeripheryClient : public ::testing::Test {
protected:
    void SetUp() override {
        // The layouts are put in the source first, because the panels created further down look
        // for them there.
        for (const demodata::DemoGuiLayout& layout : demodata::DemoGuiLayouts())
            ASSERT_TRUE(source.Put(layout.name, layout.write()));
        world = std::make_unique<ClientFrameWorld>();
        world->EnsureGui();
        // The screens reach the client as the service start lets them.
        App()->InstallGuiHostCalls();
        App()->m_pQVCMessage->SetNetLayer(&net);
        // The size is set before Initialize so that the panels are laid out for it; the help test
        // later expects a picture 800 wide.
        Man()->SetSize(800, 600);
        Gui()->InitializeGlobal();
        ASSERT_EQ(Gui()->Initialize(), 1);
        Gui()->SetQVGuiStatus(1, 0);
    }
    // The host calls are removed while App() still has a world to reach through. Resetting the
    // world here also ends the client before net, whose address it was given, is destroyed with
    // the fixture.
    void TearDown() override {
        App()->UninstallGuiHostCalls();
        world.reset();
    }

    CClientQelAppInternal* App() { return world->App(); }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVGuiManager* Man() { return App()->m_pGuiManager; }
    CQVGuiMainInterface* Hud() { return Gui()->m_pHud; }
    int Listed(const CQVGuiPanel* panel) { return Man()->PanelExists(panel); }
    // Tests one bit of the server's pause value and reduces it to 0 or 1: a value of 2 gives 1,
    // and a pause held in other bits alone gives 0.
    int Paused() { return world->m_pServer->m_nPause & 2 ? 1 : 0; }
    // One frame: the pause toggles asked for and the panels' marks happen.
    void Frame() { world->Frame(0.05); }

    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    std::unique_ptr<ClientFrameWorld> world;
    PeripheryNet net;
};

TEST_F(PeripheryClient, TheQuickMenuStepsPastStealthAndRestoresThePause) {
    CQVGuiMainInterface::CQVGamepadMenuIos* menu = Hud()->m_pQuickMenu;
    Hud()->PopupGamepadMenu();
    ASSERT_EQ(Man()->GetTopModalPanel(), menu);
    EXPECT_EQ(App()->GetInputClass(), 2);
    EXPECT_EQ(menu->m_nSelected, 0);
    Frame();
    EXPECT_EQ(Paused(), 1) << "the menu pauses the game";
    ASSERT_EQ(menu->m_bStealthCapable, 0) << "no player creature: no stealth";
    const struct {
        // Each row is a starting item, an event and the item it should reach. Events 50 and 62
        // step forward, 49 and 61 step back. Item 3 is passed over in both directions, so 2 goes
        // to 4 and 4 to 2, and the ends join: 0 steps back to 7 and 7 steps on to 0.
        int from, event, to;
    } moves[] = {{2, 50, 4}, {4, 49, 2}, {0, 49, 7}, {7, 50, 0}, {2, 62, 4}, {5, 61, 4}};
    for (const auto& m : moves) {
        // The selection is written directly, so a row does not depend on where the previous one
        // ended.
        menu->m_nSelected = m.from;
        menu->HandleInputEvent(m.event, 1);
        EXPECT_EQ(menu->m_nSelected, m.to) << m.from << " " << m.event;
        EXPECT_TRUE(menu->m_aItems[m.to].GetFlag(CQVGuiControl::kActive));
    }
    // Event 40 closes the menu here and event 42 does so below; both paths must leave the pause as
    // it was before opening.
    menu->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Listed(menu));
    EXPECT_EQ(Paused(), 0) << "closing lifts the pause the menu set";
    EXPECT_EQ(App()->GetInputClass(), 0);

    // Opened while paused: it stays paused after closing.
    world->m_pServer->m_nPause = 2;
    // The server is already paused by hand, so the menu has to remember that on opening. If
    // closing simply toggled the pause, the game would start running here.
    Hud()->PopupGamepadMenu();
    Frame();
    menu->HandleInputEvent(42, 1);
    Frame();
    EXPECT_FALSE(Listed(menu));
    EXPECT_EQ(Paused(), 1);

    // Not during a conversation.
    world->m_pServer->m_nPause = 0;
    // A dialogue state other than 0 makes the popup do nothing. It is put back to 0 afterwards so
    // the client is torn down outside a conversation.
    Gui()->m_nGlobalDialogState = 1;
    Hud()->PopupGamepadMenu();
    EXPECT_FALSE(Listed(menu));
    Gui()->m_nGlobalDialogState = 0;
}

TEST_F(PeripheryClient, QuickSaveSendsTheQuickSaveRequestAndCloses) {
    CQVGuiMainInterface::CQVGamepadMenuIos* menu = Hud()->m_pQuickMenu;
    Hud()->PopupGamepadMenu();
    menu->m_nSelected = CQVGuiMainInterface::CQVGamepadMenuIos::kItemSave;
    menu->HandleInputEvent(39, 1);
    ASSERT_FALSE(net.sent.empty());
    // Searches the raw message for the request's name, so the test does not depend on the bytes
    // placed around it.
    EXPECT_NE(net.sent.back().find("QUICKSAVE"), std::string::npos);
    Frame();
    EXPECT_FALSE(Listed(menu));

    // The map item opens the map screen two HUD updates later.
    Hud()->PopupGamepadMenu();
    menu->m_nSelected = CQVGuiMainInterface::CQVGamepadMenuIos::kItemMap;
    menu->HandleInputEvent(39, 1);
    // The counter drops by one per HUD update: after the first it is 1 and the map is still
    // closed, after the second it is 0 and the map screen opens.
    EXPECT_EQ(Hud()->m_nDeferredMapOpen, 2);
    Hud()->Update(0.01f);
    EXPECT_FALSE(Listed(Gui()->m_apScreens[6]));
    Hud()->Update(0.01f);
    EXPECT_TRUE(Listed(Gui()->m_apScreens[6]));
}

TEST_F(PeripheryClient, HelpFromTheMenuKeepsThePauseUntilItCloses) {
    CQVGuiMainInterface::CQVGamepadMenuIos* menu = Hud()->m_pQuickMenu;
    Hud()->PopupGamepadMenu();
    Frame();
    ASSERT_EQ(Paused(), 1);
    // Choosing help closes the menu, which would normally lift the pause. The help panel has to
    // take over both the pause and input class 2, and give back the state from before the menu
    // when it closes.
    menu->m_nSelected = CQVGuiMainInterface::CQVGamepadMenuIos::kItemHelp;
    menu->HandleInputEvent(39, 1);
    Frame();
    EXPECT_FALSE(Listed(menu));
    ASSERT_TRUE(Listed(Hud()->m_pHelpPanel));
    EXPECT_EQ(Man()->GetTopModalPanel(), Hud()->m_pHelpPanel);
    EXPECT_EQ(Paused(), 1) << "help keeps the game paused";
    EXPECT_EQ(App()->GetInputClass(), 2);
    const CQVGuiExtent& picture = Hud()->m_pHelpPanel->m_cPicture.GetExtent();
    EXPECT_EQ(picture.m_nWidth, 800) << "the picture spans the width";
    Hud()->m_pHelpPanel->HandleInputEvent(41, 1);
    Frame();
    EXPECT_TRUE(Listed(Hud()->m_pHelpPanel)) << "other events are ignored";
    Hud()->m_pHelpPanel->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Listed(Hud()->m_pHelpPanel));
    EXPECT_EQ(Paused(), 0) << "the state from before the menu";
    EXPECT_EQ(App()->GetInputClass(), 0);

    // A floating picture goes by itself after five seconds.
    Hud()->PopHelpGui(1, 1);
    EXPECT_TRUE(Hud()->m_cFloatingHelp.GetFlag(CQVGuiControl::kVisible));
    EXPECT_FALSE(Listed(Hud()->m_pHelpPanel));
    Hud()->Update(4.9f);
    EXPECT_TRUE(Hud()->m_cFloatingHelp.GetFlag(CQVGuiControl::kVisible));
    Hud()->Update(0.2f);
    EXPECT_FALSE(Hud()->m_cFloatingHelp.GetFlag(CQVGuiControl::kVisible));
    // Pages past 3 need the game option of the tutorial pop-ups; the
    // general flag of the same bit (the hardware mouse) is not it.
    App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS, 0);
    App()->m_cOptions.SetGeneralFlag(0x2, 1);
    Hud()->PopHelpGui(4, 0);
    EXPECT_FALSE(Listed(Hud()->m_pHelpPanel));
    App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS, 1);
    App()->m_cOptions.SetGeneralFlag(0x2, 0);
    Hud()->PopHelpGui(4, 1);
    EXPECT_TRUE(Hud()->m_cFloatingHelp.GetFlag(CQVGuiControl::kVisible));
    Hud()->HideHelp(nullptr);
}

TEST_F(PeripheryClient, TheDemoScreenHoldsOffFadesAndClosesItself) {
    // The 1000 is in milliseconds: input at 0.5 s is ignored, and input at 0.5 + 0.6 = 1.1 s
    // closes the screen.
    Gui()->ShowDemoScreen(CQelString("demo_image"), 1000, 0, 0, 0);
    CQVDemoScreen* demo = Gui()->m_pDemoScreen;
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(Man()->GetTopModalPanel(), demo);
    Gui()->StartGlobalFade(0, 0.0f, 1.0f, CGuiInGame::COLOR_BLACK);
    EXPECT_FALSE(Listed(Gui()->m_pFade)) << "no fade while the demo screen is active";
    world->Advance(0.5);
    demo->HandleInputEvent(39, 1);
    EXPECT_EQ(Gui()->m_pDemoScreen, demo) << "input ignored for the duration";
    world->Advance(0.6);
    demo->HandleInputEvent(39, 1);
    EXPECT_EQ(Gui()->m_pDemoScreen, nullptr);
    // Closing starts a fade of its own, which can show because the demo screen is no longer
    // active; the fade asked for earlier was refused.
    EXPECT_TRUE(Listed(Gui()->m_pFade)) << "a fade from black";
    EXPECT_EQ(Gui()->m_bGlobalFadeIn, 1);
    Frame();
    EXPECT_FALSE(Listed(demo));

    // Without input it goes at twice its time.
    Gui()->ShowDemoScreen(CQelString("demo_image"), 1000, 0, 0, 0);
    demo = Gui()->m_pDemoScreen;
    world->Advance(1.9);
    // The elapsed time comes from the world's clock, not from the argument, so an update of 0 is
    // enough. At 1.9 s the screen stays, and at 2.1 s it has passed twice its 1000 ms.
    demo->Update(0.0f);
    EXPECT_EQ(Gui()->m_pDemoScreen, demo);
    world->Advance(0.2);
    demo->Update(0.0f);
    EXPECT_EQ(Gui()->m_pDemoScreen, nullptr);
}

TEST_F(PeripheryClient, TheCombatPauseHoldsTheCreditsAndTheyGoOnClick) {
    App()->StartCreditSequence(Vector(0, 0, 0), CQelString("credits_music"));
    ASSERT_EQ(App()->m_bCreditsRunning, 1);
    auto* credits = dynamic_cast<CQVGuiInGameCredits*>(Man()->GetTopModalPanel());
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(App()->GetInputClass(), 2);
    // The value is 2 while the credits run and returns to 1 when they end, together with the input
    // class.
    EXPECT_EQ(Gui()->m_nGlobalUnpauseable, 2);
    world->m_pServer->m_nPause = 2;
    const float before = credits->m_fFadeTimer;
    // A whole second is drawn while paused, so an unchanged timer shows that the pause, not a
    // short frame, held it.
    credits->Draw(1.0f);
    EXPECT_EQ(credits->m_fFadeTimer, before) << "paused at the combat level";
    world->m_pServer->m_nPause = 0;
    credits->m_cClickCatcher.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    EXPECT_FALSE(Listed(credits));
    EXPECT_EQ(App()->m_bCreditsRunning, 0);
    EXPECT_EQ(App()->GetInputClass(), 0);
    EXPECT_EQ(Gui()->m_nGlobalUnpauseable, 1);
}

// The game option that hides the screen bar takes the eight screen buttons
// and their background off the HUD and lifts the pause indicator to the top.
TEST_F(PeripheryClient, TheHideScreenBarOptionHidesTheScreenButtons) {
    App()->InstallMainInterfaceServices();
    CQVGuiMainInterface* hud = Hud();
    const CQVGuiExtent& equ = hud->m_aScreenButtons[0].GetExtent();
    const float s = g_cQVGuiLayer.GetTextScalar != nullptr ? g_cQVGuiLayer.GetTextScalar() : 1.0f;
    const int top = static_cast<int>(11 * s);
    struct Case {
        int hidden, shown, pauseTop;
    };
    // With the bar hidden the indicator sits at the scaled 11; with it shown, one pixel less than
    // the button's bottom is added. At scale 1, a button at top 5 with height 30 would give 11 + 5
    // + 30 - 1 = 45.
    const Case cases[] = {{1, 0, top}, {0, 1, top + equ.m_nTop + equ.m_nHeight - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_INGAME_GUI, c.hidden);
        // The option takes effect on the HUD's next update, so an update of no length is run
        // before looking at the buttons.
        hud->Update(0.0f);
        for (const CQVGuiButton& button : hud->m_aScreenButtons)
            EXPECT_EQ(button.IsVisible(), c.shown);
        EXPECT_EQ(hud->m_cMenuBackground.IsVisible(), c.shown);
        CQVGuiExtent pause(0, 0, 40, 20);
        hud->SetupPauseGuiExtent(pause);
        EXPECT_EQ(pause.m_nTop, c.pauseTop);
    }
    App()->UninstallMainInterfaceServices();
}

TEST_F(PeripheryClient, ANewSizeRebuildsTheHudAndClosesTheUpgradeScreen) {
    CQVGuiMainInterface* hud = Hud();
    ASSERT_TRUE(Listed(hud));
    Gui()->ShowUpgradeScreen(0x7F000000, 0x7F000000, 0, 0, CQelString(""));
    ASSERT_NE(Gui()->m_pUpgradeScreen, nullptr);
    Man()->SetSize(1024, 768);
    // The manager must have the new size first, since the rebuilt panels are measured against it.
    // The HUD is fetched again through Hud() afterwards, because the pointer taken before may
    // belong to the replaced one.
    Gui()->ResetInterfaceForSize();
    EXPECT_NE(Hud(), nullptr);
    EXPECT_TRUE(Listed(Hud())) << "shown as the old one was";
    EXPECT_EQ(Hud()->GetExtent().m_nWidth, 1024);
    EXPECT_EQ(Gui()->m_pUpgradeScreen, nullptr) << "closed for good";
    EXPECT_NE(Gui()->m_pDialogCinematic, nullptr);
    EXPECT_EQ(Gui()->m_pCurrentDialogPanel, Gui()->m_pDialogCinematic);
    EXPECT_NE(Gui()->m_pMessageBox, nullptr);
    // Runs a frame over the rebuilt interface, so that panels marked for removal are dealt with
    // while the new ones are in place.
    Frame();
}

}  // namespace
