#pragma once
// The menu that floats over the selected object: its name line, a health
// bar and three action columns. Here it is bound and drawn as plain
// controls outside the HUD's control list; placing it and filling its
// columns is the target menu's.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiMainInterfaceAction.h"
#include "CQVGuiProgressBar.h"

class CQVGuiPanel;

class CQVGuiTargetActionMenu {
public:
    static constexpr int kColumns = 3;

    void Initialize(CQVGuiPanel* owner);
    // The control of the menu under the point, or null: the menu is hidden
    // until it has a target.
    CQVGuiControl* HitCheckMouse(int x, int y);
    void Draw(float dt);
    void ResetFont();
    // Each timer steps down by dt and becomes -1 at or below 0.
    void StepTimers(float dt);

    CQVGuiLabel m_cName;
    CQVGuiLabel m_cNameBackground;
    CQVGuiLabel m_cHealthBackground;
    CQVGuiProgressBar m_cHealth;
    CQVGuiMainInterfaceAction m_aColumns[kColumns];
    CQVGuiExtent m_cRegion;
    float m_fMessageTimer = -1.0f;
    float m_fHoldTimer = -1.0f;
    int32_t m_bShown = 0;
};
