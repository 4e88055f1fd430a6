/*
 * Binds the controls of one party slot to its owner's layout, then decides which of them are seen.
 * Initialize builds each control tag from the slot number and leaves that number on the button as
 * its user value. Show works on the bound controls but leaves the two effect labels alone, storing
 * only their counts.
 */
#include "CQVGuiMainInterfaceChar.h"

#include "CQVGuiPanel.h"

namespace {

CQelString SlotTag(const char* format, int slot) {
    CQelString tag;
    tag.Format(format, slot);
    return tag;
}

}  // namespace

void CQVGuiMainInterfaceChar::Initialize(CQVGuiPanel* owner, int slot) {
    if (owner == nullptr)
        return;
    owner->InitControl(m_cPortrait, SlotTag("LBL_CHAR%d", slot), 1, 1);
    owner->InitControl(m_cVitality, SlotTag("PB_VIT%d", slot), 1, 1);
    owner->InitControl(m_cPsi, SlotTag("PB_PSI%d", slot), 1, 1);
    owner->InitControl(m_cLevelUp, SlotTag("LBL_LEVELUP%d", slot), 1, 1);
    owner->InitControl(m_cBack, SlotTag("LBL_BACK%d", slot), 1, 1);
    owner->InitControl(m_cDebilitated, SlotTag("LBL_DEBILATATED%d", slot), 1, 1);
    owner->InitControl(m_cDisabled, SlotTag("LBL_DISABLED%d", slot), 1, 1);
    owner->InitControl(m_cGoodEffect, SlotTag("LBL_CMBTEFCTINC%d", slot), 0, 1);
    owner->InitControl(m_cBadEffect, SlotTag("LBL_CMBTEFCTRED%d", slot), 0, 1);
    owner->InitControl(m_cButton, SlotTag("BTN_CHAR%d", slot), 1, 1);
    m_cLevelUp.m_cBorder.m_cParams.SetPulsingAlpha(1, 0, 1);
    m_cButton.SetUserValue(slot);
    m_cButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
}

void CQVGuiMainInterfaceChar::Show(int shown, int state, int good, int bad) {
    for (CQVGuiControl* control :
         {static_cast<CQVGuiControl*>(&m_cPortrait), static_cast<CQVGuiControl*>(&m_cBack),
          static_cast<CQVGuiControl*>(&m_cVitality), static_cast<CQVGuiControl*>(&m_cPsi),
          static_cast<CQVGuiControl*>(&m_cButton)})
        control->SetVisible(shown);
    // The state bits combine: 5 shows the disabled and level-up marks but not the debilitated one.
    m_cDisabled.SetVisible(shown && (state & 1) != 0);
    m_cDebilitated.SetVisible(shown && (state & 2) != 0);
    m_cLevelUp.SetVisible(shown && (state & 4) != 0);
    // Any state bit clears both counts, so state 4 with good 3 stores 0. A hidden slot with state
    // 0 still keeps its counts.
    m_nGoodEffects = static_cast<uint8_t>(state == 0 ? good : 0);
    m_nBadEffects = static_cast<uint8_t>(state == 0 ? bad : 0);
}
