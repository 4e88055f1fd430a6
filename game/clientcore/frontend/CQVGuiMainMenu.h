#pragma once
class CQVGuiManager;

// The title menu. Its layout and controls come with the front-end screens;
// until then a reload for a new screen size has nothing to lay out.
class CQVGuiMainMenu {
public:
    CQVGuiMainMenu() = default;
    virtual ~CQVGuiMainMenu() = default;
    CQVGuiMainMenu(const CQVGuiMainMenu&) = delete;
    CQVGuiMainMenu& operator=(const CQVGuiMainMenu&) = delete;

    // Reloads the menu's layout and controls for the current screen size.
    virtual void LoadFromLayout(CQVGuiManager* manager);
};
