#pragma once
// The notice shown while the main game controller is lost; accepting it
// ends the in-game GUI's controller pause.
#include "CQVGuiMessageBox.h"

class CGuiInGame;

class CQVGuiControllerLossBox : public CQVGuiMessageBox {
public:
    CQVGuiControllerLossBox(CQVGuiManager* manager, CGuiInGame* gui);
    ~CQVGuiControllerLossBox() override;

    void OnPanelAdded() override;
    static void OnAccept(void* target, CQVGuiControl* control);

    static constexpr uint32_t kMessage = 48398;

private:
    CGuiInGame* m_pGui;
};
