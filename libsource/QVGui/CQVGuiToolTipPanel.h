#pragma once
// The tool tip: one wrapped text in a bordered box beside the mouse. The
// GUI manager owns it, draws it over everything and never lists it. Its
// layout "tooltip8x6_p" covers the screen, so the label can go anywhere.
// Game thread only.
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"

class CQVGuiToolTipPanel : public CQVGuiPanel {
public:
    explicit CQVGuiToolTipPanel(CQVGuiManager* manager);
    ~CQVGuiToolTipPanel() override;

    void SetToolTipText(const CQelString& text);
    // Sizes the label to its text and places it at the mouse, inside the
    // screen.
    void PositionToolTip();

    CQVGuiLabel m_cLabel;
};
