#pragma once
// The character sheet ("character_p"), screen 2 of the top menu: the
// statistics of the party's first member with bonus and penalty colours,
// the alignment on a read-only slider, the power-mastery title, the
// experience needed for the next level, and while a level-up is available
// the manual level-up (the level-up screen) and the automatic one (done by
// the server). Refreshed on every open and every drawn frame. Game thread
// only.
#include <cstdint>

#include "CQVGui3DSceneView.h"
#include "CQVGuiBlackenedLabel.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVGuiSliderReadOnly.h"
#include "CQVGuiSpeedButton.h"
#include "Vector.h"

class CQVCCreature;
class CQVGuiControl;

class CQVGuiInGameCharacter : public CQVGuiPanel {
public:
    static constexpr int kAbilities = 6;

    explicit CQVGuiInGameCharacter(CQVGuiManager* manager);
    ~CQVGuiInGameCharacter() override;

    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    void Draw(float seconds) override;
    int HandleInputEvent(int event, int value) override;

    // Refreshes every value from party slot 0.
    void SetStats();
    static void SetLabelBonusPenaltyColour(CQVGuiLabel& label, int value);
    // Opens the level-up screen; 1 when opened, 0 when refused.
    int ShowLevelUpGUI(int forced);
    // Asks whether to level up automatically; DoAutoLevelup is the answer.
    void StartAutoLevelup();
    static void DoAutoLevelup(void* panel, CQVGuiControl* control);
    // The level the automatic level-up reaches from a level with the
    // experience: the first level whose table entry the experience does
    // not reach, at most the table's last level.
    static int AutoLevelupTarget(uint32_t experience, int level);
    // Turns the preview about the vertical: 1 by -10 degrees, 0 by +10.
    void RotateCharacter(int direction);
    void RotateCharacterLeft(CQVGuiControl* control);
    void RotateCharacterRight(CQVGuiControl* control);
    // The preview is shown in this screen's view again (the level-up
    // screen borrows it for its own view).
    void AttachModel();

    CQVCCreature* GetPreviewCreature() const { return m_pPreview; }
    CQVGui3DSceneView& GetPreviewView() { return m_c3DView; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }
    CQVGuiLabel& GetStatLabel(const char* tag);
    CQVGuiButton& GetLevelUpButton() { return m_cLevelUp; }
    CQVGuiButton& GetAutoButton() { return m_cAuto; }
    CQVGuiSliderReadOnly& GetAlignmentSlider() { return m_cAlignment; }

private:
    void Bind(CQVGuiControl& control, const char* tag);
    static int AbleToLevel();
    // The view's room, light and camera; the preview dressed as the
    // character and placed in the view.
    void SetUpPreviewView();
    void ShowPreview(CQVCCreature* character);
    void TurnPreview(float degrees);

    CQVCCreature* m_pPreview = nullptr;
    CQVCCreature* m_pLastShown = nullptr;
    int32_t m_nLastAlignment = -1;
    int HandleSheetEvent(int event, int value);
    // The event the sheet is handling (-1: none); see HandleInputEvent.
    int m_nHandlingEvent = -1;
    int m_nUnfoundTags = 0;

    CQVGuiLabel m_cPsiMastery, m_cFortitude, m_cReflex, m_cWill, m_cFortitudeStat, m_cReflexStat, m_cWillStat;
    CQVGuiLabel m_cExperience, m_cNextLevel, m_cExperienceStat, m_cNeededXp;
    CQVGuiLabel m_cDefenseStat, m_cPsiStat, m_cVitalityStat, m_cDefense, m_cPsi, m_cVitality;
    CQVGuiLabel m_aScore[kAbilities], m_aCaption[kAbilities], m_aModifier[kAbilities];
    CQVGui3DSceneView m_c3DView;
    CQVGuiSpeedButton m_cTurn;
    CQVGuiSliderReadOnly m_cAlignment;
    CQVGuiBlackenedLabel m_cLight, m_cDark;
    CQVGuiLabel m_cBevel, m_cBevel2, m_cAdorn, m_cXpBack, m_cMoreBack, m_cTitle, m_cStatsBorder, m_cMore;
    CQVGuiLabel m_aBars[6];
    CQVGuiButton m_cAuto, m_cLevelUp, m_cExit;
};
