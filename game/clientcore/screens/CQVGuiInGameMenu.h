#pragma once
// The in-game top menu with the buttons of the eight screens. Its controls
// and behaviour are not built yet: the panel loads its layout "top_p" and
// keeps the active screen button it is told.
#include "CQVGuiPanel.h"

class CQVGuiInGameMenu : public CQVGuiPanel {
public:
    explicit CQVGuiInGameMenu(CQVGuiManager* manager);
    ~CQVGuiInGameMenu() override;

    // Makes the control at that layout ID active (sound passed on); an ID
    // without a control slot does nothing.
    void SetActiveControlID(int index, int withSound);

    int m_nActiveControlID = -1;
};
