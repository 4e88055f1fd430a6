// The top menu, the pause panel, the load screen and the messages screen on
// the demo data's layouts, in a client whose GUI calls are installed the
// production way, drawn into the recording layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CEffectIconObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiInGameMessages.h"
#include "CQVGuiInGamePause.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "OzmGlobals.h"
#include "ServerWorld.h"

namespace {

using clientframetest::ClientFrameWorld;

// Passed to the ServerWorld constructor in SetUp, which supplies the folder. The screens under
// test look their controls up in these layouts by tag, so a test that builds another screen needs
// that screen's layout name in this list.
void WriteScreenLayouts(const qeltest::TempDir& data) {
    for (const char* name : {"pause_p", "loadscreen_p", "top_p", "messages_p"})
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
}

// Each bound control was found in the layout by its tag.
void ExpectBound(const std::vector<std::pair<const CQVGuiControl*, const char*>>& controls) {
    // The tags are compared by content. A control that was not bound to its layout entry would not
    // carry the expected tag, so this catches both a missing entry and two controls bound the
    // wrong way round.
    for (const auto& [control, tag] : controls)
        EXPECT_STREQ(control->GetTag().CStr(), tag);
}

// Holds one server world and one client world for a test, with the GUI manager at 800 x 600. Tests
// build most screens themselves on the stack and add them to the manager by address, so a screen
// that was added has to be taken off again before the test returns.
class InGameScreenTest : public ::testing::Test {
protected:
    // The order matters: the screen size and layouts come first, then the server, then the client,
    // then the GUI and its host calls. Manager() and Gui() just read pointers from the app, so
    // they are used after EnsureGui.
    void SetUp() override {
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        // The server world is made before the client world, and its implementation is made current
        // again once the client world exists. Without that second step the static pointer would
        // stay on the client world's own server.
        m_server = std::make_unique<qeltest::ServerWorld>("SCREENTEST", qeltest::SurfaceMaterialRows{},
                                                          WriteScreenLayouts);
        m_world = std::make_unique<ClientFrameWorld>();
        // The frame world's pause server made its own implementation current.
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        Manager()->SetSize(800, 600);
        // From here the screens reach the client through the installed table of calls. TearDown
        // takes the table out before the client world is destroyed, so no call is left pointing at
        // a dead app.
        App()->InstallGuiHostCalls();
        // Texts of the talk table's references, as the client caches them.
        for (auto [ref, text] : std::vector<std::pair<uint64_t, const char*>>{
                 {1508, "Paused"}, {48732, "Player pause"}, {119903, "Refused"}, {136311, "Press space"}})
            App()->m_aGUIStrings.Add(CGuiStringStruct{ref, CQelString(text)});
    }
    // Undoes SetUp roughly backwards: the party is emptied while the client's creatures still
    // exist, the host calls go next, then the client world, then the server world. The screen size
    // is a pair of globals shared by the whole test program, so the saved values go back last.
    void TearDown() override {
        if (App()->m_pParty != nullptr)
            App()->m_pParty->ClearParty();
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_world.reset();
        m_server.reset();
        g_nScreenWidth = m_nSavedWidth;
        g_nScreenHeight = m_nSavedHeight;
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }

    // A party member with a server twin; its client creature.
    CQVCCreature* NewMember(int hitPoints) {
        // The server creature has its id as soon as it is constructed. The client creature is
        // entered under the client form of that id, and this pairing is what lets
        // GetServerCreature() find the twin later.
        CQVSCreature* server = new CQVSCreature();
        server->m_bPartyMember = 1;
        // The base is fixed at 20, so the parameter sets how wounded the member is. The maximum a
        // screen shows still comes from GetMaxHitPoints and need not be 20.
        server->m_nBaseHitPoints = 20;
        server->m_nCurrentHitPoints = hitPoints;
        auto* client = new CQVCCreature();
        const uint64_t id = m_world->Enter(client, ServerToClientObjectId(server->m_idSelf));
        // A negative result means the party did not take the member. The check is a non-fatal one
        // because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_GE(App()->m_pParty->AddCharacter(id), 0);
        return client;
    }
    // The server's module is the one named.
    void EnterModule(const char* name) {
        CServerQelAppInternal* internal = m_server->Internal();
        CServerQelAppInternal::s_pInternal = internal;
        auto* module = new CQVSModule(CQelString(name), 0);
        // The id is passed by reference: it goes in as invalid and comes back as the one the
        // object table assigned. It is then stored both on the module and as the server's current
        // module, so that lookups from either side agree.
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        internal->m_pGameObjectArray->AddInternalObject(id, module, 0);
        module->m_idSelf = id;
        internal->m_oidModule = id;
        // The module name is kept in the server info as well as in the module object, and both are
        // set to the same string so that it does not matter which one a screen reads.
        internal->m_pServerInfo->m_sModuleName = CQelString(name);
    }

    // Members are destroyed in reverse order of declaration, so the recording layer declared
    // before the two worlds outlives them.
    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
    qeltest::GuiRecordingLayer m_rec;
    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
};

// ---- Top menu ----

TEST_F(InGameScreenTest, TopMenuButtonsAndShoulderEventsSwitchScreens) {
    // The screens switch once a module's in-game GUI is up.
    ASSERT_EQ(Gui()->Initialize(), 1);
    CQVGuiInGameMenu menu(Manager());
    // The position in this array is the index into m_aButtons, and the tabs below use the same
    // order. The two sets of tags are not formed alike: the character entry is "BTN_CHAR" here but
    // "LBLH_CHA" there.
    const char* const buttons[] = {"BTN_EQU", "BTN_INV", "BTN_CHAR", "BTN_MAP",
                                   "BTN_ABI", "BTN_JOU", "BTN_OPT",  "BTN_MSG"};
    const char* const tabs[] = {"LBLH_EQU", "LBLH_INV", "LBLH_CHA", "LBLH_MAP",
                                "LBLH_ABI", "LBLH_JOU", "LBLH_OPT", "LBLH_MSG"};
    // Both arrays hold eight tags, so kScreens must not grow past eight without new entries here,
    // or the loop would read beyond their ends.
    for (int i = 0; i < CQVGuiInGameMenu::kScreens; ++i)
        ExpectBound({{&menu.m_aButtons[i], buttons[i]}, {&menu.m_aTabs[i], tabs[i]}});
    ExpectBound({{&menu.m_cClass1, "LBL_TOP_CLASS1"},
                 {&menu.m_cClass2Level, "LBL_TOP_CLASS2LEVEL"},
                 {&menu.m_cCharName, "LBL_CHARNAME"},
                 {&menu.m_cCharacter.m_cPortrait, "LBL_CHAR1"},
                 {&menu.m_cCharacter.m_cVitality, "PB_VIT1"},
                 {&menu.m_cCharacter.m_cButton, "BTN_CHAR1"},
                 {&menu.m_cChange2, "BTN_CHANGE2"},
                 {&menu.m_cChar3, "LBL_CHAR3"},
                 {&menu.m_cBack3, "LBL_BACK3"},
                 {&menu.m_cSectionTitle, "LBL_SECTITLE"}});
    EXPECT_EQ(menu.GetActiveControl(), &menu.m_aButtons[0]);

    // "BTN_MSG" opens screen 4, the party selection.
    menu.m_aButtons[7].HandleInputEvent(39, 1);
    EXPECT_EQ(Gui()->m_nCurrentScreen, 4);
    // The argument is a screen number and not a button index: screen 4 makes m_aButtons[7] the
    // active control.
    menu.SetActiveControlID(4, 0);
    EXPECT_EQ(menu.GetActiveControl(), &menu.m_aButtons[7]);
    struct Case {
        int event, value, screen;
    };
    // Pad shoulders with bit 0 set step back and on; without it nothing.
    const Case cases[] = {{243, 1, 3}, {243, 3, 2}, {244, 1, 3}, {244, 2, 3},
                          {243, 0, 3}, {53, 1, 2},  {54, 0, 2}};
    // The cases run on one menu and build on each other, starting from screen 4. Event 243 with
    // value 1 gives 3, and value 3 also has bit 0 set and gives 2. Event 244 with 1 goes back up
    // to 3, while 2 and 0 have bit 0 clear and leave it there. Event 53 then steps down to 2.
    // Reordering the rows changes the expected screens.
    for (const Case& c : cases) {
        menu.HandleInputEvent(c.event, c.value);
        EXPECT_EQ(Gui()->m_nCurrentScreen, c.screen) << c.event << " " << c.value;
    }
}

TEST_F(InGameScreenTest, TopMenuRefusedChangeShowsTheMessageAndStillRefreshes) {
    CQVGuiInGameMenu menu(Manager());
    // The test owns the box and the GUI merely borrows its address, so the GUI's pointer is set to
    // null at the end, before the box is destroyed.
    auto box = std::make_unique<CQVGuiMessageBox>(Manager());
    Gui()->m_pMessageBox = box.get();
    menu.m_bChangeRefused = 1;
    menu.m_cChange2.HandleInputEvent(39, 1);
    EXPECT_EQ(Manager()->GetTopModalPanel(), box.get());
    // The player can just acknowledge this message, so the box offers no cancel. Both update
    // counters below still go from 0 to 1, which shows that the refusal does not cut the handler
    // short.
    EXPECT_EQ(box->GetAllowCancel(), 0);
    EXPECT_EQ(Gui()->m_nAbilitiesUpdates, 1);
    EXPECT_EQ(Gui()->m_nInventoryUpdates, 1);
    // The box outlives its showing, so it is taken off the modal stack and then out of the panel
    // list. The next press can then be checked against an empty stack.
    Manager()->PopModalPanel();
    Manager()->RemovePanel(box.get());
    // Allowed: control goes on (no second living member here), the screens
    // refresh, no message.
    menu.m_bChangeRefused = 0;
    menu.m_cChange3.HandleInputEvent(39, 1);
    EXPECT_EQ(Manager()->GetTopModalPanel(), nullptr);
    EXPECT_EQ(Gui()->m_nInventoryUpdates, 2);
    // A release does nothing.
    menu.m_cChange3.HandleInputEvent(39, 0);
    // A value of 0 is the release of the same event. The count stays at 2, so one press and
    // release refreshes the screens once.
    EXPECT_EQ(Gui()->m_nInventoryUpdates, 2);
    Gui()->m_pMessageBox = nullptr;
}

TEST_F(InGameScreenTest, TopMenuHintsInTheShipModuleOnTheEquipmentScreen) {
    CQVGuiInGameMenu menu(Manager());
    // Outside the ship, on equipment, a lone member: neither hint.
    Gui()->m_nCurrentScreen = 0;
    // Adding the member gives the menu a leader to look at. The current screen is set directly,
    // without a screen switch, because Update reads that number.
    NewMember(10);
    menu.Update(0.1f);
    EXPECT_EQ(menu.m_aHints[0].IsVisible(), 0);
    EXPECT_EQ(menu.m_aHints[1].IsVisible(), 0);
    // In the ship module, named in any case, with two members.
    EnterModule("003grl");
    NewMember(10);
    struct Case {
        int screen, first, second;
    };
    // The two hints exclude each other. Screen 0 hides hint 0 and shows hint 1, and screen 1 does
    // the reverse, so going from one to the other also proves that a hint shown earlier is hidden
    // again.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 0}}) {
        Gui()->m_nCurrentScreen = c.screen;
        menu.Update(0.1f);
        EXPECT_EQ(menu.m_aHints[0].IsVisible(), c.first) << c.screen;
        EXPECT_EQ(menu.m_aHints[1].IsVisible(), c.second) << c.screen;
    }
    // The hints are disabled and never take focus.
    EXPECT_EQ(menu.m_aHints[0].IsEnabled(), 0);
    EXPECT_EQ(menu.m_aHints[0].GetFlag(CQVGuiControl::kTakesFocus), 0);
}

TEST_F(InGameScreenTest, TopMenuShowsThePoisonedLeaderGreenAndHidesAbsentMembers) {
    CQVGuiInGameMenu menu(Manager());
    CQVCCreature* leader = NewMember(7);
    menu.Draw(0.1f);
    CQVGuiProgressBar& health = menu.m_cCharacter.m_cVitality;
    const int maximum = leader->GetServerCreature()->GetMaxHitPoints(1);
    EXPECT_EQ(health.GetMaxValue(), maximum);
    // The expected value is capped like the bar's own: with a maximum of 20 the bar shows 7, and
    // with a maximum of 4 it would show 4.
    EXPECT_EQ(health.GetCurValue(), std::min(7, maximum));
    EXPECT_EQ(health.m_cProgress.m_cParams.m_vColor.x, CGuiInGame::COLOR_RED.x);
    // The flag is set on the server's creature while the menu draws the client's. The colour
    // changes at the next Draw, so the state is read anew there and not kept from the first one.
    leader->GetServerCreature()->m_bPoisoned = 1;
    menu.Draw(0.1f);
    EXPECT_EQ(health.m_cProgress.m_cParams.m_vColor.x, CGuiInGame::COLOR_GREEN.x);
    EXPECT_EQ(health.m_cProgress.m_cParams.m_vColor.y, CGuiInGame::COLOR_GREEN.y);
    // A party of one hides both other members' controls.
    const CQVGuiControl* others[] = {&menu.m_cChar2, &menu.m_cBack2, &menu.m_cChange2, &menu.m_cLevelUp3,
                                     &menu.m_cChange3};
    // These belong to the second and third places in the party. After the second member joins, the
    // next Draw brings back the controls of place two, and those of place three stay hidden.
    for (const CQVGuiControl* control : others)
        EXPECT_EQ(control->IsVisible(), 0) << control->GetTag().CStr();
    NewMember(5);
    menu.Draw(0.1f);
    EXPECT_EQ(menu.m_cChar2.IsVisible(), 1);
    EXPECT_EQ(menu.m_cChange2.IsVisible(), 1);
    EXPECT_EQ(menu.m_cChange3.IsVisible(), 0);
}

// ---- Pause panel ----

TEST_F(InGameScreenTest, PauseReasonSetsTheTextsAndTheHeight) {
    CQVGuiInGamePause pause(Manager());
    ExpectBound({{&pause.m_cReasonLabel, "LBL_PAUSEREASON"},
                 {&pause.m_cPressLabel, "LBL_PRESS"},
                 {&pause.m_cUnpauseButton, "BTN_UNPAUSE"}});
    // The button cannot take focus, so it does not become the control that key events go to,
    // although it is as tall as the panel.
    EXPECT_EQ(pause.m_cUnpauseButton.GetFlag(CQVGuiControl::kTakesFocus), 0);
    pause.SetPauseReason(1);
    EXPECT_STREQ(pause.m_cReasonLabel.GetText().CStr(), "Player pause");
    EXPECT_EQ(pause.m_cPressLabel.IsVisible(), 0);
    const CQVGuiExtent reason = pause.m_cReasonLabel.GetExtent();
    // Without the press line the panel ends 5 below the text of the reason. The text's ideal
    // height is used rather than the label's own height, so a reason that wraps makes the panel
    // taller.
    EXPECT_EQ(pause.GetExtent().m_nHeight, reason.m_nTop + pause.m_cReasonLabel.m_cText.GetIdealHeight() + 5);
    EXPECT_EQ(pause.m_cUnpauseButton.GetExtent().m_nHeight, pause.GetExtent().m_nHeight);
    // The reasons the talk table has no text of its own for say their cause
    // after "Paused".
    const struct {
        int reason;
        const char* text;
    } causes[] = {{2, "Paused: tutorial"},
                  {3, "Paused: container open"},
                  {6, "Paused: status summary"},
                  {12, "Paused: message"},
                  {13, "Paused: help"}};
    // The press line was hidden by reason 1 above, so its visibility in this loop also shows that
    // a later reason brings it back on the same panel.
    for (const auto& c : causes) {
        pause.SetPauseReason(c.reason);
        EXPECT_STREQ(pause.m_cReasonLabel.GetText().CStr(), c.text) << c.reason;
        EXPECT_EQ(pause.m_cPressLabel.IsVisible(), 1) << c.reason;
    }
    // The player's own pause, and those several causes share.
    for (int other : {0, 4}) {
        pause.SetPauseReason(other);
        EXPECT_STREQ(pause.m_cReasonLabel.GetText().CStr(), "Paused") << other;
        EXPECT_EQ(pause.m_cPressLabel.IsVisible(), 1);
        EXPECT_STREQ(pause.m_cPressLabel.GetText().CStr(), "Press space");
        const CQVGuiExtent press = pause.m_cPressLabel.GetExtent();
        // The press line sits 2 below the reason label, and the panel ends 5 below the press line.
        // For a reason label at 10 that is 20 high, the press line starts at 32; if that is 16
        // high, the panel is 53 high.
        EXPECT_EQ(press.m_nTop,
                  pause.m_cReasonLabel.GetExtent().m_nTop + pause.m_cReasonLabel.GetExtent().m_nHeight + 2);
        EXPECT_EQ(pause.GetExtent().m_nHeight, press.m_nTop + press.m_nHeight + 5);
    }
}

TEST_F(InGameScreenTest, AcceptInTheRacingGameQuitsItAndLiftsThePause) {
    // The installed table is copied and one entry replaced, so the other calls still reach the
    // client. TearDown uninstalls the changed table like the usual one.
    CQVGuiHostCalls calls = g_cQVGuiHostCalls;
    calls.GetMiniGamePlayingType = [] { return 2; };
    QVGuiInstallHostCalls(&calls);
    CQVGuiInGamePause pause(Manager());
    // The panel has to be in the manager before the event, since its removal is one of the results
    // checked below.
    Manager()->AddPanel(&pause, 0, 0);
    EXPECT_EQ(pause.m_cPressLabel.GetText().CStr()[0], 0x13) << "the Y glyph leads the press line";
    m_world->m_pServer->m_nPause = 2;
    // The race's scripts declare the global.
    m_world->m_pServer->GetGlobalVariableTable()->Declare(CQelString("GBL_QUIT_SKIMMER"),
                                                          CQelString("Boolean"));
    pause.HandleInputEvent(39, 1);
    // Starts at 0 so that the 1 checked below must have come from the table. The call's return
    // value says whether the global was found, and the value itself comes back through this
    // variable.
    int quit = 0;
    EXPECT_EQ(
        m_world->m_pServer->GetGlobalVariableTable()->GetValueBoolean(CQelString("GBL_QUIT_SKIMMER"), quit),
        1);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(App()->m_nRequestedPauseState, 0);
    EXPECT_EQ(App()->m_nPauseReason, 4);
    EXPECT_EQ(Manager()->PanelExists(&pause), 0);
}

// ---- Load screen ----

TEST_F(InGameScreenTest, LoadScreenPictureLogoAndImage) {
    struct Case {
        int height;
        const char* picture;
    };
    // In these cases the picture is the tallest one that is no higher than the screen. A height of
    // 900 lies between 768 and 960 and gets the 768 picture, and 767 misses 768 by one and falls
    // back to 600.
    for (const Case& c : {Case{900, "1024x768load"}, Case{1200, "1600x1200load"}, Case{767, "800x600load"},
                          Case{960, "1280x960load"}, Case{1024, "1280x1024load"}})
        EXPECT_STREQ(CQVGuiLoadScreen::LoadingPictureFor(c.height), c.picture) << c.height;
    // The size is set before the screen is built, because the constructor picks the picture and
    // stretches the background from it. At 900 high the 768 picture is chosen and then covers all
    // 1440 x 900.
    Manager()->SetSize(1440, 900);
    CQVGuiLoadScreen screen(Manager());
    ExpectBound({{&screen.m_cProgressBar, "PB_PROGRESS"},
                 {&screen.m_cHintLabel, "LBL_HINT"},
                 {&screen.m_cLogoLabel, "LBL_LOGO"},
                 {&screen.m_cLoadingLabel, "LBL_LOADING"}});
    EXPECT_STREQ(screen.m_cBackgroundLabel.m_cBorder.m_cParams.m_cFill.GetResRefStr(), "1024x768load");
    EXPECT_EQ(screen.m_cBackgroundLabel.GetExtent(), CQVGuiExtent(0, 0, 1440, 900));
    // The logo's texture is held only while the screen shows.
    EXPECT_FALSE(screen.m_cLogoLabel.m_cBorder.m_cParams.m_cFill.IsValid());
    Manager()->AddPanel(&screen, 1, 0);
    EXPECT_STREQ(screen.m_cLogoLabel.m_cBorder.m_cParams.m_cFill.GetResRefStr(), "lbl_loadlogo");
    // The border keeps the texture's name in its parameters and the texture itself in m_pFill.
    // Both are checked here and again after the removal, since clearing one alone would leave the
    // other behind.
    EXPECT_NE(screen.m_cLogoLabel.m_cBorder.m_pFill, nullptr);
    // The screen was added with 1 as the second argument, so it is popped as a modal panel before
    // it leaves the panel list.
    Manager()->PopModalPanel();
    Manager()->RemovePanel(&screen);
    EXPECT_FALSE(screen.m_cLogoLabel.m_cBorder.m_cParams.m_cFill.IsValid());
    EXPECT_EQ(screen.m_cLogoLabel.m_cBorder.m_pFill, nullptr);
    // An image in neither texture type leaves the background.
    screen.SetImage(CQelString("top_p"));
    // "top_p" does exist in the data folder, but as a layout. A resource of that name which is not
    // a texture must not be accepted as a picture.
    EXPECT_FALSE(screen.GetImage().IsValid());
    // The hint goes to the conversation history without a speaker.
    screen.m_cHintLabel.SetText(CQelString("Mind the gap."));
    screen.AddHintToMessageBuffer();
    ASSERT_EQ(Gui()->GetDialogBufferSize(), 1u);
    EXPECT_STREQ(Gui()->GetDialogBuffer()[0].m_sText.CStr(), "Mind the gap.");
    // Drawn: the black full-screen viewport first, then the panel.
    m_rec.Clear();
    screen.Draw(0.1f);
    ASSERT_FALSE(m_rec.Lines().empty());
    EXPECT_EQ(m_rec.Lines()[0].rfind("Viewport 0 0 1440 900 fill 0 0 0 alpha 1", 0), 0u) << m_rec.Lines()[0];
}

// ---- Messages screen ----

TEST_F(InGameScreenTest, MessagesListsKeepSixtyFourRowsNewestSelected) {
    CQVGuiInGameMessages messages(Manager());
    ExpectBound({{&messages.m_cFeedbackList, "LB_MESSAGES"},
                 {&messages.m_cDialogList, "LB_DIALOG"},
                 {&messages.m_cCombatList, "LB_COMBAT"},
                 {&messages.m_cGoodEffectsList, "LB_EFFECTS_GOOD"},
                 {&messages.m_cBadEffectsList, "LB_EFFECTS_BAD"},
                 {&messages.m_cExitButton, "BTN_EXIT"},
                 {&messages.m_aBars[5], "LBL_BAR6"},
                 {&messages.m_aViewButtons[3], "BTN_EFFECTS"},
                 {&messages.m_cFilterCaption, "LBL_FILTER"},
                 {&messages.m_cTitle, "LBL_MESSAGES"}});
    EXPECT_EQ(messages.m_cExitButton.GetText().CStr()[0], 0x11) << "the B glyph";
    std::vector<CGuiInGameMessage> lines;
    // Seventy lines are six more than a list holds. Just the last one has colour 1, so its colour
    // shows which end of the lines was kept.
    for (int i = 0; i < 70; ++i) {
        CQelString text;
        text.Format("line %d", i);
        lines.push_back(CGuiInGameMessage{text, 0, static_cast<uint8_t>(i == 69 ? 1 : 0)});
    }
    messages.AddMessages(lines.data(), static_cast<int>(lines.size()));
    ASSERT_EQ(messages.m_cFeedbackList.GetNumControls(), 64);
    EXPECT_EQ(messages.m_cFeedbackList.GetSelectedIndex(), 63);
    auto* newest = messages.m_cFeedbackList.GetSelectedControl()->AsLabel();
    EXPECT_STREQ(newest->GetText().CStr(), "line 63");
    EXPECT_EQ(newest->m_cText.m_cParams.m_vDefaultColor.x, CGuiInGame::COLOR_NEW_TEXT.x);
    // Through the history: the newest 64 of 70, the last one red.
    for (const CGuiInGameMessage& line : lines)
        Gui()->AppendToMsgBuffer(line.m_sText, line.m_nType, line.m_nColour);
    Gui()->m_nMessagesView = 1;
    // Adding the panel fills the list again from the GUI's history. This time the start is
    // skipped: of 70 lines, 6 to 69 remain and the red one is selected.
    Manager()->AddPanel(&messages, 0, 0);
    ASSERT_EQ(messages.m_cFeedbackList.GetNumControls(), 64);
    // The row is fetched again because the list has been refilled since the last look.
    newest = messages.m_cFeedbackList.GetSelectedControl()->AsLabel();
    EXPECT_STREQ(newest->GetText().CStr(), "line 69");
    EXPECT_EQ(newest->m_cText.m_cParams.m_vDefaultColor.x, CGuiInGame::COLOR_RED.x);
    EXPECT_EQ(messages.GetActiveControl(), &messages.m_cFeedbackList);
    EXPECT_EQ(messages.m_cFeedbackList.IsVisible(), 1);
    EXPECT_EQ(messages.m_cDialogList.IsVisible(), 0);
    Manager()->RemovePanel(&messages);
}

// A line gets the height of all its lines at the width the list places it
// at: the second line of a line that wraps there does not run over the next
// entry. Lines of each length around the list's width, one wrapping where
// the list puts it among them.
TEST_F(InGameScreenTest, MessagesWrappedLinesKeepTheirLinesInTheirRows) {
    CQVGuiInGameMessages messages(Manager());
    const std::string words =
        "Attack: 14 + 3 against 12, hit for 9 damage. Attack: 14 + 3 against 12, hit for 9 damage. Attack: 14";
    std::vector<CGuiInGameMessage> lines;
    // Lengths 30 to 93 give 64 rows, exactly what a list holds, so none is dropped and the count
    // check below can expect them all.
    for (size_t length = 30; length < 64 + 30 && length <= words.size(); ++length)
        lines.push_back(CGuiInGameMessage{CQelString(words.substr(0, length).c_str()), 0, 0});
    messages.AddMessages(lines.data(), static_cast<int>(lines.size()));
    CQVGuiListBox& list = messages.m_cFeedbackList;
    ASSERT_EQ(list.GetNumControls(), static_cast<int>(lines.size()));
    const int oneLine = list.GetControl(0)->AsLabel()->m_cText.GetIdealHeight();
    ASSERT_GT(oneLine, 0);
    // The first row has 30 characters and sets the height of one line; the last has 93. If the
    // last were no taller, no row would have wrapped and the loop below would prove nothing.
    ASSERT_GT(list.GetControl(list.GetNumControls() - 1)->AsLabel()->m_cText.GetIdealHeight(), oneLine)
        << "no line wraps";
    for (int i = 0; i + 1 < list.GetNumControls(); ++i) {
        CQVGuiLabel* row = list.GetControl(i)->AsLabel();
        const int text = row->m_cText.GetIdealHeight();
        const CQVGuiExtent& at = row->GetExtent();
        // Compares the height the text needs with where the next row starts. A text 32 high in a
        // row at 100 needs the next row at 132 or lower.
        EXPECT_GE(list.GetControl(i + 1)->GetExtent().m_nTop, at.m_nTop + text)
            << "'" << row->GetText().CStr() << "': " << text << " high at " << at.m_nWidth << " wide, in a row "
            << at.m_nHeight << " high";
    }
}

TEST_F(InGameScreenTest, MessagesDialogRowsNameTheSpeakerWhenThereIsOne) {
    CQVGuiInGameMessages messages(Manager());
    // An entry holds the text first and the speaker second, and the row shows them the other way
    // round: "Thanks." by "Ada" becomes "Ada: Thanks.".
    const CGuiInGameDialogMessage lines[] = {{CQelString("Welcome."), CQelString("")},
                                             {CQelString("Thanks."), CQelString("Ada")}};
    messages.AddDialogMessages(lines, 2);
    ASSERT_EQ(messages.m_cDialogList.GetNumControls(), 2);
    EXPECT_STREQ(messages.m_cDialogList.GetControl(0)->AsLabel()->GetText().CStr(), "Welcome.");
    EXPECT_STREQ(messages.m_cDialogList.GetControl(1)->AsLabel()->GetText().CStr(), "Ada: Thanks.");
}

TEST_F(InGameScreenTest, MessagesViewsMoveAroundAndCancelOnlyMarks) {
    CQVGuiInGameMessages messages(Manager());
    Manager()->AddPanel(&messages, 0, 0);
    messages.ShowDialogMessages();
    struct Case {
        int event, view;
    };
    // The views form a ring of four, and the dialog view is 0. Event 47 steps back from 0 to 3,
    // four times 48 goes through 0, 1 and 2 to 3, and 47 then gives 2.
    for (const Case& c : {Case{47, 3}, Case{48, 0}, Case{48, 1}, Case{48, 2}, Case{48, 3}, Case{47, 2}}) {
        messages.HandleInputEvent(c.event, 1);
        EXPECT_EQ(Gui()->m_nMessagesView, c.view) << c.event;
    }
    messages.HandleInputEvent(47, 1);
    messages.HandleInputEvent(47, 1);
    EXPECT_EQ(Gui()->m_nMessagesView, 0);
    messages.HandleInputEvent(47, 1);
    EXPECT_EQ(messages.m_cGoodEffectsList.IsVisible(), 1);
    EXPECT_EQ(messages.m_cFeedbackList.IsVisible(), 0);
    EXPECT_EQ(messages.m_aViewButtons[3].m_cText.m_cParams.m_vDefaultColor.x,
              CGuiInGame::COLOR_NEW_HIGHLIGHT.x);
    // The cancel event marks the panel; the manager takes it out later.
    messages.HandleInputEvent(40, 1);
    EXPECT_EQ(messages.GetFlag(CQVGuiPanel::kRemovePending), 1);
    EXPECT_EQ(Manager()->PanelExists(&messages), 1);
    // No time passes in this update, so the removal depends on the mark and not on a delay.
    Manager()->Update(0.0f);
    EXPECT_EQ(Manager()->PanelExists(&messages), 0);
}

TEST_F(InGameScreenTest, MessagesEffectsViewListsNamedIconsOfTheLeader) {
    CQVGuiInGameMessages messages(Manager());
    CQVSCreature* server = NewMember(10)->GetServerCreature();
    // A name of 0 stands for no name. Of the two good icons just the one named 5 is listed, and
    // the bad ones named 6 and 7 both are.
    const int names[] = {0, 5, 6, 7};
    const int good[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        auto* icon = new CEffectIconObject();
        icon->m_nNameStrRef = names[i];
        icon->m_bGood = good[i];
        server->m_lstEffectIcons.Add(icon);
    }
    messages.ShowEffects();
    EXPECT_EQ(messages.m_cGoodEffectsList.GetNumControls(), 1) << "an icon without a name is left out";
    EXPECT_EQ(messages.m_cBadEffectsList.GetNumControls(), 2);
    // The effects list starts at its first row, unlike the message lists, which select the newest.
    EXPECT_EQ(messages.m_cBadEffectsList.GetSelectedIndex(), 0);
    EXPECT_EQ(Gui()->m_nMessagesView, 3);
}

TEST_F(InGameScreenTest, MessagesHiddenSequenceAppendsOneLine) {
    CQVGuiInGameMessages messages(Manager());
    // The position is static and shared between instances of the screen, so it is reset in case an
    // earlier test left a sequence half entered.
    CQVGuiInGameMessages::s_nHiddenPosition = 0;
    const int savedMode = g_nHSMode;
    g_nHSMode = 0;
    // A repeated first code starts the sequence again.
    for (int event : {44, 44, 48, 45, 40})
        messages.HandleInputEvent(event, 1);
    ASSERT_EQ(Gui()->GetMessageBufferSize(), 1u);
    EXPECT_EQ(Gui()->GetMessageBuffer()[0].m_nType, 128u);
    EXPECT_STREQ(Gui()->GetMessageBuffer()[0].m_sText.CStr(), CQVGuiInGameMessages::HiddenText().CStr());
    EXPECT_GT(std::string(CQVGuiInGameMessages::HiddenText().CStr()).size(), 0u);
    // The input layer's counter: its free-look key now starts the navigate camera.
    EXPECT_EQ(g_nHSMode, 1);
    g_nHSMode = savedMode;
    EXPECT_EQ(CQVGuiInGameMessages::s_nHiddenPosition, 0u);
    // Releases do not count; a wrong code starts over.
    for (int event : {44, 48, 46, 45, 40})
        messages.HandleInputEvent(event, 1);
    messages.HandleInputEvent(44, 0);
    EXPECT_EQ(Gui()->GetMessageBufferSize(), 1u);
}

}  // namespace
