// Faults first seen in play, each checked in the running demo game: the
// top menu still switches screens after a screen's first-time window is
// closed with its button; a Psi class gains a power at its second level and
// the level-up's powers step offers it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiLevelUpPanel.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPowersLevelUp.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "NewGameFixture.h"
#include "OrvekFloatingButtonIcon.h"

namespace newgame {
namespace {

// The demo's warden (class row 3) and the power its second level offers.
constexpr uint8_t kDemoWarden = 3;
constexpr uint32_t kDemoWard = 1;

class FixesInPlay : public NewGame {
protected:
    CClientQelAppInternal* Client() { return m_client->m_pcInternal; }
    CGuiInGame* Gui() { return Client()->m_pInGameGui; }
    CQVGuiManager* Manager() { return Gui()->GetManager(); }
    template <class F>
    bool FramesUntil(F done, int n = 120) {
        for (int i = 0; i < n && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
    template <class T>
    T* ModalOfType() {
        for (int i = Manager()->GetModalCount() - 1; i >= 0; --i) {
            if (auto* panel = dynamic_cast<T*>(Manager()->GetModalPanel(i)))
                return panel;
        }
        return nullptr;
    }

    // A new warden in the demo given the experience of its second level, its
    // level-up walked to the powers step and that step opened; with
    // knowsWard the client's copy of its statistics knows the ward already.
    void OpenWardensPowersStep(CQVGuiLevelUpPanel** panelOut, CQVSCreatureStats** serverOut, bool knowsWard,
                               CQVGuiPowersLevelUp** powersOut) {
        RecordAdmin();
        CQVCCreature* candidate = CQVGuiClassSelection::NewCandidate(kDemoWarden, 0);
        ASSERT_NE(candidate, nullptr);
        const int started = Client()->StartNewGame(CQelString("demo"), candidate, nullptr);
        delete candidate;
        ASSERT_EQ(started, 1);
        ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning demo"));
        ASSERT_TRUE(FramesUntil([&] {
            return FirstPlayer() != nullptr && FirstPlayer()->m_nLoginState == CQVSPlayer::LOGIN_IN_GAME &&
                   m_client->GetPlayerCreature() != nullptr;
        }));
        Frame();
        for (uint8_t& flags : Gui()->m_aTutorialWindowsShown)
            flags = 0xFF;
        CQVSCreatureStats* server = m_client->GetPlayerCreature()->GetServerCreature()->m_pStats;
        *serverOut = server;
        ASSERT_EQ(server->HasSpell(0, kDemoWard, 0), 0);
        // The level-up's copy is taken from the client's statistics.
        if (knowsWard)
            m_client->GetPlayerCreature()->m_pStats->AddKnownSpell(0, kDemoWard);
        server->AddExperience(static_cast<uint32_t>(server->GetExpNeededForLevelUp()));
        ASSERT_TRUE(FramesUntil([&] { return Gui()->GetLevelUpMode() != 0; }));

        ASSERT_EQ(Gui()->ShowQVInGameGui(2), 1);
        Frame();
        auto* sheet = static_cast<CQVGuiInGameCharacter*>(Gui()->GetGuiInGameScreenPanel(2));
        ASSERT_NE(sheet, nullptr);
        sheet->HandleInputEvent(39, 1);
        Frame();
        auto* panel = ModalOfType<CQVGuiLevelUpPanel>();
        ASSERT_NE(panel, nullptr);
        *panelOut = panel;
        while (Manager()->GetTopModalPanel() != panel && Manager()->GetModalCount() > 0) {
            Manager()->GetTopModalPanel()->HandleInputEvent(39, 1);
            Frame();
        }
        ASSERT_EQ(panel->IsStepShown(CQVGuiLevelUpPanel::kStepPowers), 1);
        for (int guard = 0; guard < 5 && panel->GetCurrentStep() != CQVGuiLevelUpPanel::kStepPowers; ++guard) {
            switch (panel->GetCurrentStep()) {
                case CQVGuiLevelUpPanel::kStepAbilities:
                    panel->AbilitySelectionCompleted();
                    break;
                case CQVGuiLevelUpPanel::kStepSkills:
                    panel->SkillSelectionCompleted();
                    break;
                default:
                    panel->FeatSelectionCompleted();
                    break;
            }
        }
        ASSERT_EQ(panel->GetCurrentStep(), CQVGuiLevelUpPanel::kStepPowers);
        panel->GetStepButton(CQVGuiLevelUpPanel::kStepPowers).HandleInputEvent(39, 1);
        Frame();
        *powersOut = ModalOfType<CQVGuiPowersLevelUp>();
        ASSERT_NE(*powersOut, nullptr);
    }
    // The screen position of the centre of the power's node on the powers
    // step's chart.
    static bool NodeCentre(CQVGuiPowersLevelUp* powers, uint32_t power, int* x, int* y) {
        CQVGuiSkillFlowChart& chart = powers->GetChart();
        for (int r = 0; r < chart.GetRowCount(); ++r) {
            for (int k = 0; k < CQVGuiSkillFlow::kNodes; ++k) {
                if (chart.GetRow(r)->GetNode(k) != static_cast<int>(power))
                    continue;
                CQVGuiExtent screen;
                powers->GetExtentAccountingForPanelOffset(&screen);
                const CQVGuiExtent& inner = powers->GetPowerList().GetInnerExtent();
                const CQVGuiExtent& node = chart.GetRow(r)->m_aBacks[k].GetExtent();
                *x = screen.m_nLeft + inner.m_nLeft + node.m_nLeft + node.m_nWidth / 2;
                *y = screen.m_nTop + inner.m_nTop + node.m_nTop + node.m_nHeight / 2;
                return true;
            }
        }
        return false;
    }
};

// The inventory opened from the HUD shows its first-time window; its OK button
// closes it, and the top menu then still switches screens.
TEST_F(FixesInPlay, TopMenuSwitchesScreensAfterTheFirstTimeWindowIsClosed) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    // As the HUD's inventory button opens the screen set.
    ASSERT_EQ(Gui()->ShowQVInGameGui(1), 1);
    Client()->SetInputClass(2, 1);
    Frame();
    auto* box = dynamic_cast<CQVGuiMessageBox*>(Manager()->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(static_cast<CQVGuiPanel*>(box), Gui()->m_pTutorialWindow);
    box->HandleInputEvent(502, 1);
    Frame();
    Frame();
    EXPECT_NE(Manager()->GetTopModalPanel(), Gui()->m_pTutorialWindow);
    EXPECT_EQ(Gui()->m_bInGameScreen, 1) << "the screen set is still open";
    ASSERT_NE(Gui()->m_pTopMenu, nullptr);
    Gui()->m_pTopMenu->OnEquipButtonPressed(nullptr);
    Frame();
    EXPECT_EQ(Gui()->m_nCurrentScreen, 0);
    EXPECT_EQ(Manager()->PanelExists(Gui()->m_apScreens[0]), 1) << "the equipment screen shows";
    EXPECT_EQ(Manager()->PanelExists(Gui()->m_apScreens[1]), 0) << "the inventory is gone";
}

// A warden's second level: the level-up shows the powers step, whose
// screen offers the ward; chosen and accepted, the server knows it.
TEST_F(FixesInPlay, WardenChoosesAPowerAtItsSecondLevel) {
    CQVGuiLevelUpPanel* panel = nullptr;
    CQVSCreatureStats* server = nullptr;
    CQVGuiPowersLevelUp* powers = nullptr;
    OpenWardensPowersStep(&panel, &server, false, &powers);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(powers->GetPicksLeft(), 1);
    const std::vector<uint32_t>& offered = powers->GetAvailable();
    ASSERT_NE(std::find(offered.begin(), offered.end(), kDemoWard), offered.end());
    // The recommended pick is the ward, and accepting it takes the level.
    powers->OnRecommendButton();
    EXPECT_EQ(powers->GetChosen(), std::vector<uint32_t>{kDemoWard});
    powers->OnAcceptButton();
    Frame();
    ASSERT_EQ(panel->GetCurrentStep(), CQVGuiLevelUpPanel::kStepAccept);
    panel->GetStepButton(CQVGuiLevelUpPanel::kStepAccept).HandleInputEvent(39, 1);
    Frame();
    EXPECT_TRUE(FramesUntil([&] { return server->GetLevel(0) == 2 && server->HasSpell(0, kDemoWard, 0) == 1; }));
}

// The powers step by mouse, as the feats step: a double click on the ward's
// node picks it, a second double click puts it back.
TEST_F(FixesInPlay, WardenPicksTheWardWithADoubleClick) {
    CQVGuiLevelUpPanel* panel = nullptr;
    CQVSCreatureStats* server = nullptr;
    CQVGuiPowersLevelUp* powers = nullptr;
    OpenWardensPowersStep(&panel, &server, false, &powers);
    if (HasFatalFailure())
        return;
    int x = 0, y = 0;
    ASSERT_TRUE(NodeCentre(powers, kDemoWard, &x, &y));
    const auto doubleClick = [&] {
        Manager()->HandleMouseMove(x, y);
        ASSERT_EQ(Manager()->GetControlUnderMouse(), &powers->GetPowerList());
        Manager()->HandleLMouseDown(0);
        Manager()->HandleLMouseUp();
        Manager()->HandleLMouseDown(1);
        Manager()->HandleLMouseUp();
        Frame();
    };
    doubleClick();
    EXPECT_EQ(powers->GetChosen(), std::vector<uint32_t>{kDemoWard});
    EXPECT_EQ(powers->GetPicksLeft(), 0);
    doubleClick();
    EXPECT_TRUE(powers->GetChosen().empty());
    EXPECT_EQ(powers->GetPicksLeft(), 1);
}

// A power the warden knows already stays on the chart, and each drawn frame
// shows its select button dimmed: the pad's x and the remove text, in the
// dim green on the disabled border.
TEST_F(FixesInPlay, AKnownPowersSelectButtonShowsDimmed) {
    CQVGuiLevelUpPanel* panel = nullptr;
    CQVSCreatureStats* server = nullptr;
    CQVGuiPowersLevelUp* powers = nullptr;
    OpenWardensPowersStep(&panel, &server, true, &powers);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(powers->GetCurrentPower(), static_cast<int>(kDemoWard));
    ASSERT_EQ(powers->GetState(static_cast<int>(kDemoWard)), CQVGuiPowersLevelUp::kKnown);
    Frame();
    CQVGuiButton& select = powers->GetSelectButton();
    CQelString shown = powers->GetRemoveText();
    OrvekAddStringIcon(shown, 'x');
    EXPECT_STREQ(select.GetText().CStr(), shown.CStr());
    const Vector& colour = select.m_cText.m_cParams.m_vColor;
    EXPECT_EQ(colour.x, CGuiInGame::COLOR_NEW_GREEN.x);
    EXPECT_EQ(colour.y, CGuiInGame::COLOR_NEW_GREEN.y);
    EXPECT_EQ(colour.z, CGuiInGame::COLOR_NEW_GREEN.z);
    const Vector& border = select.m_cBorder.m_cParams.m_vColor;
    EXPECT_EQ(border.x, CGuiInGame::DISABLED_ICON_COLOR.x);
    EXPECT_EQ(border.y, CGuiInGame::DISABLED_ICON_COLOR.y);
}

}  // namespace
}  // namespace newgame
