#pragma once
// The options menu of play ("optionsingame_p"), screen 7 of the top menu:
// load and save, the gameplay, feedback, auto-pause, graphics and sound
// screens, and quitting to the title screen after a confirmation. Made
// once with the in-game GUI and shown and hidden, never deleted on
// closing; closing returns to play and writes the settings file.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsPanel.h"

class CQVGuiInGameOptions : public CQVGuiOptionsPanel {
public:
    enum {
        BUTTON_LOAD = 0,
        BUTTON_SAVE,
        BUTTON_GAMEPLAY,
        BUTTON_FEEDBACK,
        BUTTON_AUTOPAUSE,
        BUTTON_GRAPHICS,
        BUTTON_SOUND,
        BUTTON_QUIT,
        BUTTON_COUNT
    };
    static const uint32_t kDescriptions[BUTTON_COUNT];
    static constexpr uint32_t kStrReallyQuit = 42348;
    // The menu input of the top menu.
    static constexpr int kEventMenu = 223;

    explicit CQVGuiInGameOptions(CQVGuiManager* manager);
    ~CQVGuiInGameOptions() override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void OnLoadGame(CQVGuiControl* control);
    void OnSaveGame(CQVGuiControl* control);
    void OnGameplay(CQVGuiControl* control);
    void OnFeedback(CQVGuiControl* control);
    void OnAutopause(CQVGuiControl* control);
    void OnGraphics(CQVGuiControl* control);
    void OnSound(CQVGuiControl* control);
    void OnQuit(CQVGuiControl* control);
    // The quit confirmation's callback: OK ends the game.
    static void ReallyQuit(void* menu, CQVGuiControl* control);

    CQVGuiButton m_aButtons[BUTTON_COUNT];
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cExit;
    CQVGuiLabel m_aBars[5];

private:
    void OpenScreen(CQVGuiControl* control, CQVGuiPanel* screen);
    void OpenSaveLoad(CQVGuiControl* control, int save);
    static void SaveSettings();
};
