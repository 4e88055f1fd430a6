#pragma once
// The death display ("gameover_p"): the modal game-over box shown when the
// party has died. It offers the most recent save, the load screen or the
// main menu; for half a second after it is made every choice is ignored and
// the buttons keep their disabled colours, so that a key held from play
// does not choose at once. The in-game GUI makes a new one for each death.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"

class CQVGuiSaveLoad;

class CQVGuiDeathDisplay : public CQVGuiPanel {
public:
    static constexpr float kChoiceDelay = 0.5f;
    // The notice when the newest save is another character's.
    static constexpr uint32_t kNotThisCharactersSave = 42491;

    explicit CQVGuiDeathDisplay(CQVGuiManager* manager);
    ~CQVGuiDeathDisplay() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void OnLastSavePressed(CQVGuiControl* control);
    void OnLoadGamePressed(CQVGuiControl* control);
    void OnQuitPressed(CQVGuiControl* control);

    CQVGuiLabel m_cMessage;
    CQVGuiButton m_cLastSave;
    CQVGuiButton m_cLoadGame;
    CQVGuiButton m_cQuit;
    // Choices are ignored while it is above 0.
    float m_fDelay = kChoiceDelay;

protected:
    // The save and load screen the two load choices use (owned by the
    // caller).
    virtual CQVGuiSaveLoad* MakeSaveLoad();

private:
    // Clears the game-over value, leaves the end of the game pending without
    // the death message, saves the options and makes the save and load
    // screen in its end-game mode.
    CQVGuiSaveLoad* PrepareLoad();
};
