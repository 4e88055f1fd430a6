// The demo's talk table in the running game: the client opens the
// "dialog.tlk" the demo-data writer puts in the game-data folder, and the
// texts the interface takes by string reference show in play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "CQVGuiInGameOptions.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CTlkTable.h"
#include "GuiStateDump.h"
#include "NewGameFixture.h"

namespace {

class DemoTextsInPlay : public newgame::NewGame {
protected:
    CQVGuiManager* Manager() { return m_client->GetQVGuiManager(); }
    CGuiInGame* Gui() { return m_client->GetInGameGui(); }
    std::string Dump() { return qeltest::GuiStateDump(*Manager()); }
    // The GUI state dump's line of the control with the tag on the listed
    // panel of the layout; empty without that control.
    std::string Line(const std::string& layout, const std::string& tag) {
        std::istringstream dump(Dump());
        std::string line;
        bool inPanel = false;
        while (std::getline(dump, line)) {
            if (line.rfind("panel ", 0) == 0) {
                inPanel = line.rfind("panel " + layout + " ", 0) == 0;
                continue;
            }
            std::istringstream fields(line);
            std::string id, lineTag;
            fields >> id >> lineTag;
            if (inPanel && lineTag == tag)
                return line;
        }
        return std::string();
    }
    // The control's quoted text; "<none>" without that control.
    std::string Shown(const std::string& layout, const std::string& tag) {
        const std::string line = Line(layout, tag);
        const size_t open = line.find('\'');
        return open == std::string::npos ? "<none>" : line.substr(open + 1, line.rfind('\'') - open - 1);
    }
    bool Visible(const std::string& layout, const std::string& tag) {
        return Line(layout, tag).find(" v1 ") != std::string::npos;
    }
    // Frames until the control shows the text (at most 150); true when it does.
    bool FramesUntilShown(const std::string& layout, const std::string& tag, const std::string& text) {
        // The area's fade-in and the sighting after it run on the clock:
        // up to about three seconds.
        for (int i = 0; i < 300 && Shown(layout, tag) != text; ++i) {
            usleep(10000);
            Frame();
        }
        return Shown(layout, tag) == text;
    }
    CQVGuiMainInterface* Hud() {
        return Gui() != nullptr ? dynamic_cast<CQVGuiMainInterface*>(Gui()->GetMainInterface()) : nullptr;
    }
};

// The client's talk table is the demo's: the listed texts, and the empty
// text for reference 0 (which many feedback lines name) and for a
// reference the table does not list.
TEST_F(DemoTextsInPlay, TheClientReadsTheDemoTalkTable) {
    ASSERT_NE(g_pTlkTable, nullptr);
    const struct {
        uint32_t stringRef;
        const char* text;
    } cases[] = {{1580, "OK"},
                 {1581, "Cancel"},
                 {1508, "Paused"},
                 {48732, "Paused: enemy sighted. Click here or press the pause key to go on"},
                 {353, "Warden"},
                 {354, "Envoy"},
                 {355, "Vigilant"},
                 {2303, "Warden"},
                 {2304, "Envoy"},
                 {2305, "Vigilant"},
                 {0, ""},
                 {5, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(g_pTlkTable->GetSimpleString(c.stringRef).CStr(), c.text) << c.stringRef;
}

// In the demo area: the raider's sighting pauses the game with its reason,
// the HUD's pause button shows "Paused" with the line telling how to go
// on, and the options menu's quit asks in the message box whose buttons
// read OK and Cancel.
TEST_F(DemoTextsInPlay, PauseReasonsAndMessageBoxButtonsShowTheirTexts) {
    // The player's option that pauses on an enemy's sighting, as a new
    // settings file has it.
    m_client->GetClientOptions()->SetFeedbackFlag(CClientOptions::AUTOPAUSE_ENEMY_SIGHTED, 1);
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    // Its reason line itself says how to go on, as it has no press line.
    EXPECT_TRUE(FramesUntilShown("pause_p", "LBL_PAUSEREASON",
                                 "Paused: enemy sighted. Click here or press the pause key to go on"))
        << Dump();
    EXPECT_FALSE(Visible("pause_p", "LBL_PRESS")) << "the sighting shows no press line\n" << Dump();

    // The button lifts the sighting's pause; pressed again it pauses.
    ASSERT_NE(Hud(), nullptr);
    Hud()->m_cPause.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    Hud()->m_cPause.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_TRUE(FramesUntilShown("pause_p", "LBL_PAUSEREASON", "Paused")) << Dump();
    EXPECT_TRUE(Visible("pause_p", "LBL_PRESS")) << Dump();
    EXPECT_EQ(Shown("pause_p", "LBL_PRESS"), "Click here or press the pause key to resume") << Dump();
    Hud()->m_cPause.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();

    Hud()->m_aScreenButtons[7].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    for (int i = 0; i < 10; ++i)
        Frame();
    auto* options = dynamic_cast<CQVGuiInGameOptions*>(Gui()->m_apScreens[7]);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(Manager()->PanelExists(options)) << Dump();
    options->m_aButtons[CQVGuiInGameOptions::BUTTON_QUIT].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(Manager()->GetTopModalPanel(), box) << Dump();
    EXPECT_STREQ(box->GetText().CStr(), "Quit the game? Unsaved progress will be lost.");
    EXPECT_EQ(Shown("confirm_p", "BTN_OK"), "OK") << Dump();
    EXPECT_EQ(Shown("confirm_p", "BTN_CANCEL"), "Cancel") << Dump();
    box->m_cCancelButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(box));
}

}  // namespace
