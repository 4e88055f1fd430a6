#pragma once
#include "CQVGuiPanel.h"

class CQVGuiManager;

// The title menu. Its layout and controls come with the front-end screens;
// until then a reload for a new screen size has nothing to lay out.
class CQVGuiMainMenu : public CQVGuiPanel {
public:
    explicit CQVGuiMainMenu(CQVGuiManager* manager = nullptr) : CQVGuiPanel(manager) {}
    ~CQVGuiMainMenu() override = default;

    // Reloads the menu's layout and controls for the current screen size.
    virtual void LoadFromLayout(CQVGuiManager* manager);
};
