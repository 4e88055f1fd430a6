#pragma once
// One party member's portrait slot: the portrait, vitality and Psi bars,
// back plate, state marks and effect icons, bound from the layout of the
// panel that owns it (the HUD, or the top menu as slot 1). This is the
// part of the slot the top menu uses; the HUD's portraits complete it.
// Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiProgressBar.h"
#include "CQelString.h"

class CQVGuiPanel;

class CQVGuiMainInterfaceChar {
public:
    // Binds the slot's controls from the owner's open layout ("LBL_CHAR%d",
    // "PB_VIT%d", ...; %d the slot number).
    void Initialize(CQVGuiPanel* owner, int slot);
    // Portrait, back plate, bars and button take shown; the marks show for
    // state bit 0 (disabled), 1 (debilitated) and 2 (level-up) while shown;
    // the effect counts are kept when the state is 0.
    void Show(int shown, int state, int good, int bad);
    void DrawEffects(float, int) {}

    int32_t m_nCurrentVitality = 0;
    int32_t m_nMaxVitality = 0;
    int32_t m_nCurrentForce = 0;
    int32_t m_nMaxForce = 0;
    int32_t m_nLevel = 0;
    int32_t m_nExperienceToLevel = 0;
    CQelString m_sFirstName;
    CQelString m_sLastName;
    CQVGuiLabel m_cBack;
    CQVGuiLabel m_cDebilitated;
    CQVGuiLabel m_cDisabled;
    CQVGuiLabel m_cLevelUp;
    CQVGuiLabel m_cPortrait;
    CQVGuiProgressBarReveal m_cVitality;
    CQVGuiProgressBarReveal m_cPsi;
    CQVGuiLabel m_cGoodEffect;
    CQVGuiLabel m_cBadEffect;
    CQVGuiButton m_cButton;
    uint8_t m_nGoodEffects = 0;
    uint8_t m_nBadEffects = 0;
    int32_t m_bToolTipDirty = 0;
};
