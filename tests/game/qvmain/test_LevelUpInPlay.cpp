// The level-up in the running game on the demo data: the player gains the
// experience of a level, the character sheet offers the level-up, the
// level-up screen and its steps are walked to the end, the server takes
// the level (its creature's level and hit points rise) and ends level-up
// mode; the sheet's 3D preview of the character, which the level-up screen
// borrows; and the action menu lists a power the player knows.
#include <gtest/gtest.h>

#include <cmath>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGui3DSceneView.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVGuiLevelUpCharGen.h"
#include "CQVGuiLevelUpPanel.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiSkillsCharGen.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQelArrayList.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class LevelUpInPlay : public NewGame {
public:
    CGuiInGame* Gui() { return m_client->GetInGameGui(); }
    CQVSCreatureStats* ServerStats() {
        CQVCCreature* player = m_client->GetPlayerCreature();
        CQVSCreature* server = player != nullptr ? player->GetServerCreature() : nullptr;
        return server != nullptr ? server->m_pStats : nullptr;
    }
    void TutorialsSeen() {
        for (uint8_t& flags : Gui()->m_aTutorialWindowsShown)
            flags = 0xFF;
    }
    bool FramesUntil(bool (*done)(LevelUpInPlay*)) {
        for (int i = 0; i < 240; ++i) {
            if (done(this))
                return true;
            Frame();
        }
        return done(this);
    }
    // The player in the demo area gains the next level's experience and the
    // client enters level-up mode; the character sheet is opened from the
    // top menu. Null on a failure.
    CQVGuiInGameCharacter* SheetInLevelUpMode() {
        EnterDemoArea();
        if (HasFatalFailure())
            return nullptr;
        Frame();
        TutorialsSeen();
        CQVSCreatureStats* server = ServerStats();
        if (server == nullptr)
            return nullptr;
        server->AddExperience(static_cast<uint32_t>(server->GetExpNeededForLevelUp()));
        if (!FramesUntil([](LevelUpInPlay* t) { return t->Gui()->GetLevelUpMode() != 0; }) ||
            Gui()->ShowQVInGameGui(2) != 1)
            return nullptr;
        Frame();
        return static_cast<CQVGuiInGameCharacter*>(Gui()->GetGuiInGameScreenPanel(2));
    }
};

TEST_F(LevelUpInPlay, ExperienceSheetLevelUpStepsAndServerLevel) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    TutorialsSeen();
    CQVSCreatureStats* server = ServerStats();
    ASSERT_NE(server, nullptr);
    const int oldLevel = server->GetLevel(0);
    const int oldMaxHp = server->m_pBaseCreature->GetMaxHitPoints(0);
    EXPECT_EQ(server->CanLevelUp(), 0);

    // The experience of the next level: the server offers it, the client
    // enters level-up mode.
    server->AddExperience(static_cast<uint32_t>(server->GetExpNeededForLevelUp()));
    EXPECT_EQ(server->CanLevelUp(), 1);
    ASSERT_TRUE(FramesUntil([](LevelUpInPlay* t) { return t->Gui()->GetLevelUpMode() != 0; }));
    // The HUD's portrait announces the level: the level-up sound goes to the
    // status summary and the creature's announce flag is cleared, so it is
    // announced once.
    CQVCCreature* announced = m_client->GetPlayerCreature();
    ASSERT_NE(announced, nullptr);
    ASSERT_TRUE(FramesUntil([](LevelUpInPlay* t) { return t->Gui()->m_nLastStatusCode == 100; }))
        << "no level-up announcement; last status " << Gui()->m_nLastStatusCode;
    EXPECT_EQ(announced->m_nFlags & CQVCCreature::kLevelUpAnnounceFlag, 0)
        << "the announcement clears the creature's flag";

    // The character sheet from the top menu offers the two level-ups.
    ASSERT_EQ(Gui()->ShowQVInGameGui(2), 1);
    Frame();
    auto* sheet = static_cast<CQVGuiInGameCharacter*>(Gui()->GetGuiInGameScreenPanel(2));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetUnfoundTagCount(), 0);
    EXPECT_EQ(g_pGuiMan->PanelExists(sheet), 1);
    EXPECT_TRUE(sheet->GetLevelUpButton().IsVisible());
    EXPECT_TRUE(sheet->GetAutoButton().IsVisible());
    CQelString experience;
    experience.Format("%u", server->m_nExperience);
    EXPECT_EQ(sheet->GetStatLabel("LBL_EXPERIENCE_STAT").GetText(), experience);

    // A opens the level-up screen with its step panel on top.
    sheet->HandleInputEvent(39, 1);
    Frame();
    ASSERT_GE(g_pGuiMan->GetModalCount(), 2);
    ASSERT_NE(dynamic_cast<CQVGuiLevelUpCharGen*>(g_pGuiMan->GetModalPanel(0)), nullptr);
    auto* panel = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(1));
    ASSERT_NE(panel, nullptr);
    // Feats the level grants are listed over the panel, when there are any.
    if (g_pGuiMan->GetModalCount() == 3) {
        ASSERT_EQ(g_pGuiMan->GetTopModalPanel(), Gui()->m_pSkillInfoBox);
        EXPECT_FALSE(panel->GetShownGranted().empty());
        Gui()->m_pSkillInfoBox->HandleInputEvent(39, 1);
        Frame();
    }
    ASSERT_EQ(g_pGuiMan->GetTopModalPanel(), panel);
    EXPECT_EQ(panel->GetUnfoundTagCount(), 0);
    CQVCCreature* player = m_client->GetPlayerCreature();
    EXPECT_EQ(player->m_pStats->GetLevel(), oldLevel + 1) << "the live creature carries the new level";
    EXPECT_EQ(panel->GetCanCancel(), 1);
    EXPECT_TRUE(panel->GetCancelButton().IsVisible());
    EXPECT_TRUE(panel->IsStepShown(CQVGuiLevelUpPanel::kStepAccept));
    // Every shown step in order; each step's completion moves to the next.
    for (int guard = 0; guard < 5 && panel->GetCurrentStep() != CQVGuiLevelUpPanel::kStepAccept; ++guard) {
        switch (panel->GetCurrentStep()) {
            case CQVGuiLevelUpPanel::kStepAbilities:
                panel->AbilitySelectionCompleted();
                break;
            case CQVGuiLevelUpPanel::kStepSkills:
                panel->SkillSelectionCompleted();
                break;
            case CQVGuiLevelUpPanel::kStepFeats:
                panel->FeatSelectionCompleted();
                break;
            default:
                panel->PowersSelectionCompleted();
                break;
        }
    }
    ASSERT_EQ(panel->GetCurrentStep(), CQVGuiLevelUpPanel::kStepAccept);
    const int clientMaxHp = player->m_pStats->GetMaxHitPoints();
    // Accepting asks the HUD to announce the next level-up once (bit 1 of
    // the creature's flag byte).
    player->m_nFlags = static_cast<uint8_t>(player->m_nFlags & ~CQVCCreature::kLevelUpAnnounceFlag);
    panel->GetStepButton(CQVGuiLevelUpPanel::kStepAccept).HandleInputEvent(39, 1);
    Frame();
    EXPECT_NE(player->m_nFlags & CQVCCreature::kLevelUpAnnounceFlag, 0)
        << "the level-up-announce flag is set on accepting";

    // The server takes the level and ends level-up mode.
    ASSERT_TRUE(FramesUntil([](LevelUpInPlay* t) { return t->ServerStats()->GetLevel(0) > 1; }));
    EXPECT_EQ(server->GetLevel(0), oldLevel + 1);
    EXPECT_GT(server->m_pBaseCreature->GetMaxHitPoints(0), oldMaxHp);
    EXPECT_GT(clientMaxHp, 0);
    EXPECT_TRUE(FramesUntil([](LevelUpInPlay* t) { return t->Gui()->GetLevelUpMode() == 0; }));
    EXPECT_EQ(server->CanLevelUp(), 0);
    EXPECT_EQ(dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetTopModalPanel()), nullptr);
}

// The scene the preview's body model is in; null without a model.
COzmScene* PreviewScene(CQVCCreature* preview) {
    CQVCAnimBase* base = preview->GetAnimationBase();
    COzmObject* body = base != nullptr ? base->GetModel(CQVCAnimBase::kMainModel) : nullptr;
    return body != nullptr ? body->GetScene() : nullptr;
}

float FacingDegrees(const CQVCCreature* preview) {
    return std::atan2(preview->m_vOrientation.y, preview->m_vOrientation.x) * 180.0f / 3.14159265f;
}

TEST_F(LevelUpInPlay, TheSheetsPreviewGoesToTheLevelUpScreenAndBack) {
    CQVGuiInGameCharacter* sheet = SheetInLevelUpMode();
    ASSERT_NE(sheet, nullptr);
    COzmScene* sheetScene = sheet->GetPreviewView().GetScene()->m_pScene;
    ASSERT_NE(sheetScene, nullptr);

    // The preview wears the character's looks without its head item, in
    // the sheet's view, facing along x.
    CQVCCreature* player = m_client->GetPlayerCreature();
    CQVCCreature* preview = sheet->GetPreviewCreature();
    EXPECT_EQ(preview->m_cAppearanceInfo.m_nAppearanceType, player->m_cAppearanceInfo.m_nAppearanceType);
    EXPECT_EQ(preview->m_cAppearanceInfo.m_nGender, player->m_cAppearanceInfo.m_nGender);
    EXPECT_EQ(preview->m_cAppearanceInfo.m_oidHeadItem, uint64_t{CGameObject::INVALID_OBJECT_ID});
    EXPECT_EQ(preview->GetPortrait(0), player->GetPortrait(0));
    EXPECT_EQ(PreviewScene(preview), sheetScene);
    EXPECT_NEAR(FacingDegrees(preview), 0.0f, 0.01f);

    // The turn button and the pad's keys turn it by ten degrees.
    const float turns[][2] = {{1.0f, -10.0f}, {0.0f, 0.0f}, {0.0f, 10.0f}};
    for (const auto& turn : turns) {
        sheet->RotateCharacter(static_cast<int>(turn[0]));
        EXPECT_NEAR(std::fabs(FacingDegrees(preview) - turn[1]), 0.0f, 0.01f) << turn[1];
    }
    sheet->RotateCharacterLeft(nullptr);
    Frame();
    EXPECT_NEAR(FacingDegrees(preview), 0.0f, 0.01f) << "a drawn frame keeps the turn";

    // The level-up screen shows the same preview in its own view and the
    // character's portrait; closing it gives the preview back.
    ASSERT_EQ(sheet->ShowLevelUpGUI(0), 1);
    CQVGuiLevelUpCharGen* screen = nullptr;
    CQVGuiLevelUpPanel* panel = nullptr;
    for (int i = 0; i < g_pGuiMan->GetModalCount(); ++i) {
        if (auto* s = dynamic_cast<CQVGuiLevelUpCharGen*>(g_pGuiMan->GetModalPanel(i)))
            screen = s;
        if (auto* p = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(i)))
            panel = p;
    }
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(PreviewScene(preview), screen->GetModelView().GetScene()->m_pScene);
    EXPECT_NE(PreviewScene(preview), sheetScene);
    EXPECT_EQ(screen->GetLabel("PORTRAIT_LBL").m_cBorder.m_cParams.m_cFill, player->GetPortrait(1));
    panel->OnCancelPressed(nullptr);
    Frame();
    Frame();
    EXPECT_EQ(PreviewScene(preview), sheetScene);
}

TEST_F(LevelUpInPlay, ActionMenuListsAKnownPower) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    CQVCCreature* player = m_client->GetPlayerCreature();
    player->m_pStats->AddKnownSpell(0, 0);
    CQelArrayList<CQVGuiInterfaceAction> list;
    player->GetSelfPsiPowers(list);
    ASSERT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list[0].m_nActionId, CQVGuiInterfaceAction::kPowerBit | 0u);
    EXPECT_STREQ(list[0].m_cIcon.GetResRefStr(), "ip_flare");
}

// The skills step's Recommended spends every point a rank can still be
// bought with: afterwards no row's plus button buys one more.
TEST_F(LevelUpInPlay, RecommendedSkillsSpendThePointsTheRanksTake) {
    CQVGuiInGameCharacter* sheet = SheetInLevelUpMode();
    ASSERT_NE(sheet, nullptr);
    // Points kept from earlier levels (a clever character's many), which
    // the level's own are added to when the step opens.
    m_client->GetPlayerCreature()->m_pStats->m_nSkillPoints = 15;
    sheet->HandleInputEvent(39, 1);
    Frame();
    CQVGuiLevelUpPanel* panel = nullptr;
    for (int i = 0; i < g_pGuiMan->GetModalCount(); ++i)
        if (auto* p = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(i)))
            panel = p;
    ASSERT_NE(panel, nullptr);
    while (g_pGuiMan->GetTopModalPanel() != panel && g_pGuiMan->GetModalCount() > 0) {
        g_pGuiMan->GetTopModalPanel()->HandleInputEvent(39, 1);
        Frame();
    }
    ASSERT_TRUE(panel->IsStepShown(CQVGuiLevelUpPanel::kStepSkills));
    CQVGuiSkillsCharGen* skills = nullptr;
    for (int guard = 0; guard < 4 && skills == nullptr; ++guard) {
        panel->GetStepButton(CQVGuiLevelUpPanel::kStepSkills).HandleInputEvent(39, 1);
        Frame();
        for (int i = 0; i < 3 && skills == nullptr; ++i) {
            skills = dynamic_cast<CQVGuiSkillsCharGen*>(g_pGuiMan->GetTopModalPanel());
            if (skills == nullptr && g_pGuiMan->GetTopModalPanel() != panel) {
                g_pGuiMan->GetTopModalPanel()->HandleInputEvent(39, 1);  // an OK-only box over it
                Frame();
            }
        }
    }
    ASSERT_NE(skills, nullptr);
    const int opening = skills->GetPointsLeft();
    ASSERT_GT(opening, 0);
    skills->GetRecommendedButton().HandleInputEvent(39, 1);
    Frame();
    const int left = skills->GetPointsLeft();
    EXPECT_LT(left, opening);
    for (int row = 0; row < CQVGuiSkillsCharGen::kRows; ++row) {
        skills->SelectRow(row);
        skills->GetPlusButton(row).HandleInputEvent(39, 1);
        EXPECT_EQ(skills->GetPointsLeft(), left) << "row " << row << " still buys a rank of the " << left
                                                 << " points left (of " << opening << ")";
    }
}

TEST_F(LevelUpInPlay, CancelRestoresAndAForcedLevelUpOffersNoCancel) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    TutorialsSeen();
    CQVSCreatureStats* server = ServerStats();
    ASSERT_NE(server, nullptr);
    // Outside level-up mode the sheet and the script command refuse.
    EXPECT_EQ(Gui()->ShowLevelUpGUI(1), 0);
    server->AddExperience(static_cast<uint32_t>(server->GetExpNeededForLevelUp()));
    ASSERT_TRUE(FramesUntil([](LevelUpInPlay* t) { return t->Gui()->GetLevelUpMode() != 0; }));
    CQVCCreatureStats* live = m_client->GetPlayerCreature()->m_pStats;
    const int level = live->GetLevel();
    const int maxHp = live->GetMaxHitPoints();
    const size_t feats = live->m_lstFeats.size();

    ASSERT_EQ(Gui()->ShowQVInGameGui(2), 1);
    Frame();
    auto* sheet = static_cast<CQVGuiInGameCharacter*>(Gui()->GetGuiInGameScreenPanel(2));
    ASSERT_EQ(sheet->ShowLevelUpGUI(0), 1);
    auto* panel = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(g_pGuiMan->GetModalCount() - 1));
    if (panel == nullptr)
        panel = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(g_pGuiMan->GetModalCount() - 2));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(live->GetLevel(), level + 1);
    live->m_nMaxHitPoints = static_cast<int16_t>(maxHp + 50);
    panel->OnCancelPressed(nullptr);
    Frame();
    EXPECT_EQ(live->GetLevel(), level) << "cancel restores the old level";
    EXPECT_EQ(live->GetMaxHitPoints(), maxHp);
    EXPECT_EQ(live->m_lstFeats.size(), feats);
    for (int i = 0; i < g_pGuiMan->GetModalCount(); ++i)
        EXPECT_EQ(dynamic_cast<CQVGuiLevelUpCharGen*>(g_pGuiMan->GetModalPanel(i)), nullptr);

    // The script's forced level-up: no cancel, back at the first step does nothing.
    ASSERT_EQ(Gui()->ShowLevelUpGUI(1), 1);
    Frame();
    CQVGuiLevelUpPanel* forced = nullptr;
    for (int i = 0; i < g_pGuiMan->GetModalCount(); ++i)
        if (auto* p = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(i)))
            forced = p;
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->GetCanCancel(), 0);
    EXPECT_FALSE(forced->GetCancelButton().IsVisible());
    forced->ChangeState(1);
    forced->OnCancelPressed(nullptr);
    Frame();
    EXPECT_EQ(live->GetLevel(), level + 1) << "a forced level-up cannot be cancelled";
}

TEST_F(LevelUpInPlay, AutomaticLevelUpAsksThenTheServerLevels) {
    CQVGuiInGameCharacter* sheet = SheetInLevelUpMode();
    ASSERT_NE(sheet, nullptr);
    CQVSCreatureStats* server = ServerStats();
    const int level = server->GetLevel(0);
    // X asks first; a refusal changes nothing.
    sheet->HandleInputEvent(41, 1);
    ASSERT_EQ(g_pGuiMan->GetTopModalPanel(), Gui()->m_pMessageBox);
    Gui()->m_pMessageBox->m_bAccepted = 0;
    CQVGuiInGameCharacter::DoAutoLevelup(sheet, nullptr);
    EXPECT_EQ(server->GetLevel(0), level);
    Gui()->m_pMessageBox->m_bAccepted = 1;
    CQVGuiInGameCharacter::DoAutoLevelup(sheet, nullptr);
    EXPECT_EQ(server->GetLevel(0), level + 1);
}

}  // namespace
