// Faults first seen in play, each checked in the running demo game: the
// top menu still switches screens after a screen's first-time window is
// closed with its button; a Psi class gains a power at its second level and
// the level-up's powers step offers it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiLevelUpPanel.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPowersLevelUp.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "NewGameFixture.h"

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
    ASSERT_EQ(server->HasSpell(0, kDemoWard, 0), 0);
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
    auto* powers = ModalOfType<CQVGuiPowersLevelUp>();
    ASSERT_NE(powers, nullptr);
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

}  // namespace
}  // namespace newgame
