#pragma once
// One column of the HUD's action bar or of its target action menu: a frame
// button, the entry's icon and the two arrows that step through the
// column's entries. Here the column is bound and drawn as plain controls;
// filling and running its entries is the action bar's.
#include <cstdint>

#include "CQVGuiButton.h"

class CQVGuiPanel;

class CQVGuiMainInterfaceAction {
public:
    // Binds "BTN_<kind><n>", "LBL_<kind><n>", "BTN_<kind>UP<n>" and
    // "BTN_<kind>DOWN<n>" from the owner's open layout; add: the four go
    // into the owner's control list.
    void Initialize(CQVGuiPanel* owner, const char* kind, int index, int add, int targetColumn);
    // The frame's border in the disabled colour without a highlight.
    void DimMainButton();
    void SetVisible(int visible);

    CQVGuiButton m_cMainButton;
    CQVGuiButton m_cIcon;
    CQVGuiButton m_cUpArrow;
    CQVGuiButton m_cDownArrow;
    float m_fFlashTimer = 0.0f;
    uint8_t m_nFlashSteps = 0;
    int32_t m_bTargetColumn = 0;
    uint8_t m_bHighlighted = 0;
    uint8_t m_bEmpty = 1;
};
