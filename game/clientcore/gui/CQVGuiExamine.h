#pragma once
// The examine box: a notice on "confirm_p" whose OK reads 1582; accept and
// back close it through the in-game GUI.
#include "CQVGuiMessageBox.h"

class CGuiInGame;

class CQVGuiExamine : public CQVGuiMessageBox {
public:
    CQVGuiExamine(CQVGuiManager* manager, CGuiInGame* gui);
    ~CQVGuiExamine() override;

    int HandleInputEvent(int event, int value) override;

    // 1 when opened from a screen: closing returns to the GUI input class.
    int m_nReturnMode = 0;

private:
    CGuiInGame* m_pGui;
};
